/*
 * Checks when scan codes appear at port 60h and how the end of the keys turns into Ctrl+Break, all
 * in virtual time. The first half drives a whole emulated PC through a fixture: a scripted source
 * supplies keystrokes, port reads pull them in, and explicit waits move the clock between reads.
 * The second half polls a bare controller on its own clock and compares the exact moment of every
 * change. In both, a read of port 60h is what moves the controller on to the next byte, so the
 * order of reads and waits decides what a test sees.
 */
#include "dos_runtime/keyboard_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <utility>
#include <vector>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;

constexpr dos_runtime::VirtualClock::Picoseconds kMs = dos_runtime::VirtualClock::kPerMillisecond;

// Hands out its keys in order and then returns nullopt, which the controller treats as the end of
// input.
class ScriptedKeys : public dos_runtime::KeySource {
public:
    explicit ScriptedKeys(std::deque<dos_runtime::KeyStroke> keys) : keys_(std::move(keys)) {}
    std::optional<dos_runtime::KeyStroke> NextKey() override {
        ++asked;
        if (keys_.empty()) return std::nullopt;
        dos_runtime::KeyStroke key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // Counts calls to NextKey, including those made after the keys ran out, so tests can tell when
    // the controller reached for another key.
    int asked = 0;

private:
    std::deque<dos_runtime::KeyStroke> keys_;
};

// Press codes come first, then release codes. A release is the press code with bit 7 set: 1Eh
// becomes 9Eh. With Shift, the letter is released before Shift, so AAh comes last.
const dos_runtime::KeyStroke kA{{0x1E}, {0x9E}};
const dos_runtime::KeyStroke kShiftA{{0x2A, 0x1E}, {0x9E, 0xAA}};
const dos_runtime::KeyStroke kB{{0x30}, {0xB0}};

class Keyboard : public ::testing::Test {
protected:
    void Keys(std::deque<dos_runtime::KeyStroke> keys) {
        source = std::make_unique<ScriptedKeys>(std::move(keys));
        // The machine gets a plain pointer; the fixture keeps ownership, so the source has to stay
        // in place while the machine may still read keys.
        pc->SetKeySource(source.get());
    }
    uint8_t Read() { return pc->In8(Port(0x60)); }
    // Polls port 60h until it shows something other than now; returns the
    // new byte and how long that took.
    std::pair<uint8_t, dos_runtime::VirtualClock::Picoseconds> Change(uint8_t now) {
        const auto start = pc->Clock().Now();
        // Reads themselves advance the virtual clock, so polling alone reaches the next byte. The
        // limit turns a byte that stays put into a test failure instead of an endless loop.
        for (int i = 0; i < 1'000'000; ++i) {
            const uint8_t b = Read();
            if (b != now) return {b, pc->Clock().Now() - start};
        }
        ADD_FAILURE() << "port 60h stays at " << int(now);
        return {now, 0};
    }

    std::unique_ptr<EmulatedPc> pc = MakePc();
    std::unique_ptr<ScriptedKeys> source;
};

TEST_F(Keyboard, PressIsHeldAbout100MsThenReleased) {
    Keys({kA});
    // The key's time starts with this read, not when the source was set.
    EXPECT_EQ(Read(), 0x1E);
    pc->WaitMilliseconds(99);
    EXPECT_EQ(Read(), 0x1E);
    pc->WaitMilliseconds(1);
    EXPECT_EQ(Read(), 0x9E);
    EXPECT_EQ(source->asked, 1);
}

TEST_F(Keyboard, PressCodesFollowEachOtherAndEachOutlastsA50MsWait) {
    Keys({kShiftA});
    EXPECT_EQ(Read(), 0x2A);
    pc->WaitMilliseconds(50);
    EXPECT_EQ(Read(), 0x2A) << "a reader settling for 50 ms still sees Shift";
    // A press code that is not the last of its key lasts 60 ms. After the 50 ms wait about 10 ms
    // remain, hence the window of 9 to 11 ms.
    auto [next, took] = Change(0x2A);
    EXPECT_EQ(next, 0x1E);
    EXPECT_GE(took, 9 * kMs);
    EXPECT_LE(took, 11 * kMs);
}

TEST_F(Keyboard, ReaderThatWaitsAfterEachByteSeesThemAll) {
    Keys({kShiftA, kB});
    std::vector<uint8_t> seen;
    uint8_t last = 0;
    // Waiting 50 ms after a new byte stays below the 60 ms a byte lasts, so no byte can pass
    // unseen. Comparing with the last value is enough because no two neighbours in this sequence
    // are equal.
    while (seen.size() < 6) {
        const uint8_t b = Read();
        if (b != last) {
            seen.push_back(b);
            last = b;
            pc->WaitMilliseconds(50);
        }
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0}));
}

TEST_F(Keyboard, ProgramBusyElsewhereLosesNoByte) {
    Keys({kA, kB});
    EXPECT_EQ(Read(), 0x1E);
    // Five seconds exceed the hold and the release time together, yet the next read must show the
    // release and not B: elapsed time alone moves the sequence by no more than one byte.
    pc->WaitMilliseconds(5000);
    EXPECT_EQ(Read(), 0x9E) << "the release waits for the program";
    pc->WaitMilliseconds(5000);
    EXPECT_EQ(Read(), 0x30);
}

TEST_F(Keyboard, NextKeyIsTakenOnlyAfterTheLastByteHasShown) {
    Keys({kA, kB});
    Read();
    pc->WaitMilliseconds(100);
    EXPECT_EQ(Read(), 0x9E);
    // The release byte's 60 ms count from the read that first showed it. At 59 ms the source has
    // still been asked once; the read after the last millisecond takes B.
    pc->WaitMilliseconds(59);
    EXPECT_EQ(Read(), 0x9E);
    EXPECT_EQ(source->asked, 1);
    pc->WaitMilliseconds(1);
    EXPECT_EQ(Read(), 0x30);
    EXPECT_EQ(source->asked, 2);
}

TEST_F(Keyboard, StatusReadsDoNotWaitForKeys) {
    Keys({kA});
    // Bit 0 of the status port says that a byte is waiting. It stays clear here although a key is
    // available, since a status read does not fetch one.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pc->In8(Port(0x64)) & 0x01, 0);
    EXPECT_EQ(source->asked, 0);
}

TEST_F(Keyboard, EndOfKeysIsCtrlBreak) {
    Keys({kA});
    Read();
    EXPECT_FALSE(pc->TakeCtrlBreak());
    pc->WaitMilliseconds(100);
    Read();
    pc->WaitMilliseconds(60);
    EXPECT_EQ(Read(), 0x1D) << "Ctrl of Ctrl+Break";
    EXPECT_TRUE(pc->TakeCtrlBreak());
    EXPECT_FALSE(pc->TakeCtrlBreak()) << "cleared by reading";
    std::vector<uint8_t> rest;
    uint8_t last = 0x1D;
    while (rest.size() < 5) {
        // 100 ms covers both an ordinary byte and a held press, so each pass finds a new byte. E0h
        // occurs twice, but never next to itself, so the comparison keeps both.
        pc->WaitMilliseconds(100);
        const uint8_t b = Read();
        if (b != last) rest.push_back(last = b);
    }
    EXPECT_EQ(rest, (std::vector<uint8_t>{0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
}

TEST_F(Keyboard, NoKeySourceActsAsTheEndOfKeys) {
    // With no source set, the very first read already starts the Ctrl+Break sequence and raises
    // the flag.
    EXPECT_EQ(Read(), 0x1D);
    EXPECT_TRUE(pc->TakeCtrlBreak());
}

TEST_F(Keyboard, HostCanRequestCtrlBreak) {
    pc->RequestCtrlBreak();
    EXPECT_TRUE(pc->TakeCtrlBreak());
    EXPECT_FALSE(pc->TakeCtrlBreak());
}

TEST_F(Keyboard, EchoIsAnsweredBeforeTheNextKey) {
    Keys({kA});
    // EEh is the keyboard's echo command, answered with the same byte. The answer takes its own 60
    // ms before A is fetched.
    pc->Out8(Port(0x60), 0xEE);
    EXPECT_EQ(Read(), 0xEE);
    EXPECT_EQ(source->asked, 0);
    pc->WaitMilliseconds(60);
    EXPECT_EQ(Read(), 0x1E);
}

TEST_F(Keyboard, PortAccessesTakeAnIsaCycle) {
    const auto before = pc->Clock().Now();
    pc->In8(Port(0x64));
    pc->Out8(Port(0x64), 0xAA);
    EXPECT_EQ(pc->In8(Port(0x60)), 0x55) << "controller self test";
    // Two reads and one write add up to exactly 3 microseconds, one for each access.
    EXPECT_EQ(pc->Clock().Now() - before, 3 * dos_runtime::VirtualClock::kPerMicrosecond);
}

}  // namespace
}  // namespace romsmith::machine

// The controller alone, on its own clock.
namespace romsmith::dos_runtime {
namespace {

using Picoseconds = VirtualClock::Picoseconds;

class Keys final : public KeySource {
public:
    explicit Keys(std::deque<KeyStroke> keys) : keys_(std::move(keys)) {}
    std::optional<KeyStroke> NextKey() override {
        if (keys_.empty()) return std::nullopt;
        KeyStroke next = keys_.front();
        keys_.pop_front();
        return next;
    }

private:
    std::deque<KeyStroke> keys_;
};

struct Change {
    uint8_t value;
    Picoseconds at;
};

// A program polling port 60h without pause: every change of the byte it
// reads, and when it came. Polling long enough to be taken for a poll loop
// must not move a change in time, drop one or add one.
std::vector<Change> PollChanges(size_t changes) {
    // The controller shares this clock, so its port accesses advance it and Now() right after a
    // read is the time that read finished.
    VirtualClock clock;
    A20Gate a20(A20State::Off, [](bool) {});
    std::atomic<bool> ctrl_break{false};
    KeyboardController kbc(
        clock, a20, [] {}, ctrl_break);
    // The second key has a two-byte press and a two-byte release, which covers the E0h prefix. The
    // script holds six bytes in total, as many as the caller asks for.
    Keys keys({{{0x1E}, {0x9E}}, {{0xE0, 0x48}, {0xE0, 0xC8}}});
    kbc.SetKeySource(&keys);
    std::vector<Change> seen;
    uint8_t last = 0;
    while (seen.size() < changes) {
        const uint8_t value = kbc.In8(0x60);
        // The first byte is recorded whatever its value; after that a change is what counts.
        if (seen.empty() || value != last) seen.push_back({value, clock.Now()});
        last = value;
    }
    return seen;
}

TEST(KeyboardController, APollingReaderSeesEveryByteWhenItsTimeComes) {
    const Picoseconds access = KeyboardController::kAccessTime;
    const Picoseconds byte = KeyboardController::kByteTime, hold = KeyboardController::kHoldTime;
    // The first read finishes one access after zero, and that offset stays in each later time.
    // With a 100 ms hold, 60 ms per byte and a 1 microsecond access, the changes fall at 0.001,
    // 100.001, 160.001, 220.001, 320.001 and 380.001 ms.
    const std::vector<Change> seen = PollChanges(6);
    // a press (held), a release; E0 48 (its last byte held), E0 C8.
    const std::vector<std::pair<uint8_t, Picoseconds>> expected = {
        {0x1E, access},
        {0x9E, access + hold},
        {0xE0, access + hold + byte},
        {0x48, access + hold + 2 * byte},
        {0xE0, access + 2 * hold + 2 * byte},
        {0xC8, access + 2 * hold + 3 * byte},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].value, expected[i].first);
        // The times must match exactly; a single access too many or too few would show up here.
        EXPECT_EQ(seen[i].at, expected[i].second);
    }
}

}  // namespace
}  // namespace romsmith::dos_runtime
