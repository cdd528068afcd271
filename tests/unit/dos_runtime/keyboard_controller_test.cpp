#include "dos_runtime/keyboard_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <utility>
#include <vector>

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
    VirtualClock clock;
    A20Gate a20(A20State::Off, [](bool) {});
    std::atomic<bool> ctrl_break{false};
    KeyboardController kbc(clock, a20, [] {}, ctrl_break);
    Keys keys({{{0x1E}, {0x9E}}, {{0xE0, 0x48}, {0xE0, 0xC8}}});
    kbc.SetKeySource(&keys);
    std::vector<Change> seen;
    uint8_t last = 0;
    while (seen.size() < changes) {
        const uint8_t value = kbc.In8(0x60);
        if (seen.empty() || value != last) seen.push_back({value, clock.Now()});
        last = value;
    }
    return seen;
}

TEST(KeyboardController, APollingReaderSeesEveryByteWhenItsTimeComes) {
    const Picoseconds access = KeyboardController::kAccessTime;
    const Picoseconds byte = KeyboardController::kByteTime, hold = KeyboardController::kHoldTime;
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
        EXPECT_EQ(seen[i].at, expected[i].second);
    }
}

}  // namespace
}  // namespace romsmith::dos_runtime
