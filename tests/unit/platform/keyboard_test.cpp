/*
 * Tests the keyboard reader on two machines: a replay machine whose clock moves with waits and
 * port reads, so timing comes out the same on each run, and an emulated PC fed with scripted
 * keystrokes. A test lists timed scan codes, builds a Keyboard over a HardwareAccess on that
 * machine, calls ReadKey and compares characters, clock and wait totals. A break handler ends
 * waits that no key would end; it either throws BreakSeen or returns, and both ways out are
 * tested. The reader keeps shift, the pending scan code and the last scan between calls, so the
 * order of ReadKey calls matters.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dos_runtime/key_source.h"
#include "support/emulated_pc_fixture.h"

namespace romsmith {
namespace {

// A keyboard port that replays scan codes at given times, for the reader's
// own timing: port 60h shows the last byte sent at the current time, waits
// advance the time, and every read of the port takes 10 us. Low memory
// holds the BIOS data area.
class ScanReplayMachine : public Machine {
public:
    struct Event {
        // Events must be listed in rising time order, because In8 takes the last list entry that
        // is due and does not compare the times with each other.
        uint64_t at_us;
        uint8_t scan;
    };
    explicit ScanReplayMachine(std::vector<Event> events) : events_(std::move(events)) {}

    uint64_t now_us = 0;
    // Only WaitMilliseconds adds to this, not port reads, so a test can tell timed waiting from
    // plain polling of the port.
    uint64_t waited_ms = 0;
    int wait_calls = 0;
    int ctrl_break_at_poll = -1;  // the 60h read after which Ctrl-Break is pressed
    int port60_reads = 0;
    std::vector<uint8_t> port60_writes;
    // Covers physical addresses 0 to 5FFh, which includes the BIOS data area from 400h. It starts
    // zeroed, so a test sets just the bytes it needs.
    std::array<uint8_t, 0x600> low_memory{};

    uint8_t In8(Port port) override {
        if (port.value != 0x60) return 0xFF;
        ++port60_reads;
        uint8_t shown = 0;
        // The loop does not stop at the first match: a later entry that is due replaces an earlier
        // one. With events at 0 and 150'000, a read at 149'990 shows the first and a read at
        // 150'000 the second. Before the first event the port shows 0.
        for (const Event& event : events_) {
            if (event.at_us <= now_us) shown = event.scan;
        }
        // Without this cost a loop that only polls the port would see the same byte for ever. It
        // is added after the byte is chosen, so a read shows the port as it stood when the read
        // began.
        now_us += 10;
        return shown;
    }
    void Out8(Port port, uint8_t value) override {
        if (port.value == 0x60) port60_writes.push_back(value);
    }
    void WaitMilliseconds(uint16_t milliseconds) override {
        now_us += uint64_t(milliseconds) * 1000;
        waited_ms += milliseconds;
        ++wait_calls;
    }
    bool TakeCtrlBreak() override {
        // The comparison is >= because the reader need not ask after exactly that read. Setting
        // the field back to -1 makes the press a single one, so the next ReadKey call waits
        // normally.
        if (ctrl_break_at_poll >= 0 && port60_reads >= ctrl_break_at_poll) {
            ctrl_break_at_poll = -1;
            return true;
        }
        return false;
    }
    uint8_t Read8(PhysAddr address) override {
        return address.value < low_memory.size() ? low_memory[address.value] : 0xFF;
    }
    void Write8(PhysAddr address, uint8_t value) override {
        if (address.value < low_memory.size()) low_memory[address.value] = value;
    }

    // Nothing below is used by the key reader.
    uint16_t In16(Port) override { return 0xFFFF; }
    uint32_t In32(Port) override { return 0xFFFFFFFF; }
    void Out16(Port, uint16_t) override {}
    void Out32(Port, uint32_t) override {}
    // ADD_FAILURE fails the test but lets it run on, so a reader that began to use block access
    // would be noticed instead of quietly getting nothing.
    void ReadBlock(PhysAddr, std::span<uint8_t>) override { ADD_FAILURE(); }
    void WriteBlock(PhysAddr, std::span<const uint8_t>) override { ADD_FAILURE(); }
    void Copy(PhysAddr, PhysAddr, uint32_t) override { ADD_FAILURE(); }
    void Fill(PhysAddr, uint32_t, uint8_t) override { ADD_FAILURE(); }
    bool Compare(PhysAddr, PhysAddr, uint32_t) override {
        ADD_FAILURE();
        return false;
    }
    bool InterruptsEnabled() override { return true; }
    void DisableInterrupts() override {}
    void EnableInterrupts() override {}
    uint32_t LoadFlags(uint32_t value) override { return value; }
    uint32_t ReadFlags() override { return 0x0202; }
    CpuidResult Cpuid(uint32_t) override { return {}; }
    uint64_t ReadTimeStampCounter() override { return now_us; }
    bool ProtectionEnabled() override { return false; }
    void LoadFlatDataSegment(bool) override {}
    uint32_t ReadCr0() override { return 0; }
    void WriteCr0(uint32_t) override {}
    void WriteBackAndInvalidateCaches() override {}
    void RunDelayLoop(uint32_t) override { ADD_FAILURE(); }
    void SpinUntilTimeStamp(uint64_t) override { ADD_FAILURE(); }
    void SpinForTimeStampTicks(uint64_t) override { ADD_FAILURE(); }
    CpuRegs Interrupt(uint8_t, CpuRegs regs) override { return regs; }
    CpuRegs FarCall(uint16_t, uint16_t, CpuRegs regs) override { return regs; }
    bool OpenDosDevice(std::string_view) override { return false; }
    // A [[noreturn]] function must not come back to its caller, so this one ends the process.
    [[noreturn]] void Restart() override { std::abort(); }

private:
    std::vector<Event> events_;
};

// A type of its own lets EXPECT_THROW tell the break handler's exception from any other.
struct BreakSeen {};

// Scan codes sent 100 ms apart, starting at 0.
std::vector<ScanReplayMachine::Event> Spaced(std::vector<uint8_t> scans) {
    std::vector<ScanReplayMachine::Event> events;
    // The third code is sent at 200'000 us. The gap is twice the reader's 50 ms settling wait, so
    // the wait after one key does not run past the next code.
    for (size_t i = 0; i < scans.size(); ++i) events.push_back({i * 100'000, scans[i]});
    return events;
}

// Bundles a replay machine with a Keyboard whose break handler throws. The handler captures this,
// so a Reader must stay where it was built and not be copied or moved.
struct Reader {
    explicit Reader(std::vector<ScanReplayMachine::Event> events, KeyboardOptions options = {})
        : machine(std::move(events)),
          hardware(machine),
          keyboard(
              hardware,
              [this] {
                  // Counted before the throw, since nothing after the throw would run.
                  ++breaks;
                  throw BreakSeen{};
              },
              options) {}
    // Members are built in declaration order, whatever the initializer list says: the machine must
    // exist before hardware, and hardware before keyboard.
    ScanReplayMachine machine;
    HardwareAccess hardware;
    int breaks = 0;
    Keyboard keyboard;
};

struct TranslateCase {
    uint8_t scan;
    uint8_t shift_up;
    uint8_t shift_down;
};

TEST(KeyboardTables, GiveTheCharactersOfEveryKeyGroup) {
    // A 0 means the code gives no character: shift, Ctrl, Alt, caps lock, function and cursor
    // keys, and the release codes from 80h up. Keypad star (37h) is the odd row, with '*'
    // unshifted but 0 with shift.
    const TranslateCase cases[] = {
        {0x00, 0, 0},     {0x01, 0x1B, 0x1B}, {0x02, '1', '!'},  {0x03, '2', '@'},   {0x07, '6', '^'},
        {0x0B, '0', ')'}, {0x0C, '-', '_'},   {0x0D, '=', '+'},  {0x0E, 0x08, 0x08}, {0x0F, 0x09, 0x09},
        {0x10, 'q', 'Q'}, {0x19, 'p', 'P'},   {0x1A, '[', '{'},  {0x1B, ']', '}'},   {0x1C, 0x0D, 0x0D},
        {0x1D, 0, 0},     {0x1E, 'a', 'A'},   {0x26, 'l', 'L'},  {0x27, ';', ':'},   {0x28, '\'', '"'},
        {0x29, '`', '~'}, {0x2A, 0, 0},       {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},   {0x32, 'm', 'M'},
        {0x33, ',', '<'}, {0x34, '.', '>'},   {0x35, '/', '?'},  {0x36, 0, 0},       {0x37, '*', 0},
        {0x38, 0, 0},     {0x39, ' ', ' '},   {0x3A, 0, 0},      {0x3B, 0, 0},       {0x50, 0, 0},
        {0x7F, 0, 0},     {0x80, 0, 0},       {0xFF, 0, 0},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scan " << std::hex << int(c.scan));
        EXPECT_EQ(Keyboard::Translate(c.scan, false), c.shift_up);
        EXPECT_EQ(Keyboard::Translate(c.scan, true), c.shift_down);
    }
}

struct SequenceCase {
    const char* name;
    std::vector<uint8_t> scans;
    // Its length is also the number of ReadKey calls, so keys that must give nothing are followed
    // by one that gives a character, or the case could not show they were skipped.
    std::string expected;  // the characters of successive ReadKey calls
};

TEST(KeyboardReadKey, TurnsScanSequencesIntoCharacters) {
    // Keypad codes build a decimal number while Alt is down: 4Dh is 6, so twice gives 66, 'B'.
    // Digits 3, 0, 0 give 300, and 300 - 256 = 44 is ','. In the case with B6h, the right shift's
    // release clears shift although the left one was pressed, so the second 03h gives '2'. Cursor
    // keys give two characters, and their strings need an explicit length because the leading zero
    // byte would otherwise end them.
    const SequenceCase cases[] = {
        {"shift and 2 give the at sign", {0x2A, 0x03}, "@"},
        {"right shift works the same", {0x36, 0x1E}, "A"},
        {"letters are lower case without shift", {0x1E, 0x9E, 0x30}, "ab"},
        {"caps lock, ctrl and alt give nothing", {0x3A, 0xBA, 0x1D, 0x9D, 0x38, 0xB8, 0x1E}, "a"},
        {"shift with keypad star gives nothing", {0x2A, 0x37, 0xB7, 0x1E}, "A"},
        {"keypad star alone", {0x37}, "*"},
        {"a shift release ends the shift", {0x2A, 0xAA, 0x1E}, "a"},
        {"shift is tracked only through its own codes", {0x2A, 0x9E, 0x03, 0x83, 0xB6, 0x03}, "@2"},
        // Alt and the digits of a code on the numeric keypad.
        {"alt 139 types the code on alt's release", {0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x49, 0xC9, 0xB8}, "\x8B"},
        {"a digit typed twice counts twice", {0x38, 0x4D, 0xCD, 0x4D, 0xCD, 0xB8}, "B"},
        {"the code keeps its low 8 bits", {0x38, 0x51, 0xD1, 0x52, 0xD2, 0x52, 0xD2, 0xB8}, ","},  // 300
        {"code 0 types nothing", {0x38, 0x52, 0xD2, 0xB8, 0x1E}, "a"},
        {"alt without digits types nothing", {0x38, 0xB8, 0x30}, "b"},
        {"each code starts afresh", {0x38, 0x4C, 0xCC, 0x4C, 0xCC, 0xB8, 0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, "7A"},
        {"a character key with alt held is itself", {0x38, 0x1E, 0x9E, 0xB8}, "a"},
        {"keypad digits without alt are cursor keys", {0x48}, std::string("\0\x48", 2)},
        {"grey cursor keys with alt held stay cursor keys",
         {0x38, 0xE0, 0x48, 0xE0, 0xC8, 0xB8},
         std::string("\0\x48", 2)},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Reader for each case keeps shift, Alt digits and a pending scan code from leaking
        // into the next.
        Reader reader(Spaced(c.scans));
        std::string got;
        for (size_t i = 0; i < c.expected.size(); ++i) got += char(reader.keyboard.ReadKey());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(KeyboardReadKey, ExtendedKeyGivesZeroThenItsScanCodeWithoutWaiting) {
    Reader reader({{0, 0x50}});  // Down
    EXPECT_EQ(reader.keyboard.ReadKey(), 0);
    EXPECT_EQ(reader.keyboard.State().PendingScan, 0x50);
    // Both counters are taken between the two calls; if they stay equal, the second call answered
    // from PendingScan alone and touched neither clock nor port.
    const int waits = reader.machine.wait_calls;
    const int reads = reader.machine.port60_reads;
    EXPECT_EQ(reader.keyboard.ReadKey(), 0x50);
    EXPECT_EQ(reader.machine.wait_calls, waits);
    EXPECT_EQ(reader.machine.port60_reads, reads);
    EXPECT_EQ(reader.keyboard.State().PendingScan, 0);
}

TEST(KeyboardReadKey, HeldKeyRepeatsAfterAQuarterSecondThenEvery50ms) {
    // The release at 2 s lies far beyond the five calls, which need about 50 + 250 + 3 * 50 = 450
    // ms, so the key counts as held throughout.
    Reader reader({{0, 0x1E}, {2'000'000, 0x9E}});
    std::vector<uint64_t> returned_at;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reader.keyboard.ReadKey(), 'a');
        returned_at.push_back(reader.machine.now_us);
    }
    EXPECT_GE(returned_at[0], 50'000u);
    EXPECT_LT(returned_at[0], 51'000u);
    const uint64_t first_repeat = returned_at[1] - returned_at[0];
    EXPECT_GE(first_repeat, 250'000u);
    // The allowance is wider here than for the other intervals because the delay runs in 1 ms
    // steps with port reads between them: 250 reads at 10 us already add 2.5 ms.
    EXPECT_LT(first_repeat, 255'000u);
    for (size_t i = 2; i < 5; ++i) {
        const uint64_t interval = returned_at[i] - returned_at[i - 1];
        EXPECT_GE(interval, 50'000u);
        EXPECT_LT(interval, 51'000u);
    }
}

TEST(KeyboardReadKey, FirstRepeatDelayEndsWhenTheKeyIsReleased) {
    // Released 100 ms into the first-repeat delay, then b pressed.
    Reader reader({{0, 0x1E}, {150'000, 0x9E}, {400'000, 0x30}});
    EXPECT_EQ(reader.keyboard.ReadKey(), 'a');
    EXPECT_EQ(reader.keyboard.ReadKey(), 'b');
    // The 1 ms steps stopped at the release: about 100 of them, not 250.
    EXPECT_LT(reader.machine.waited_ms, 50u + 110u);
    EXPECT_EQ(reader.keyboard.State().LastScan, 0x30);
}

TEST(KeyboardReadKey, NewPressAfterAReleaseWaitsOnlyTheSettlingTime) {
    Reader reader({{0, 0x1E}, {60'000, 0x9E}, {200'000, 0x1E}});
    EXPECT_EQ(reader.keyboard.ReadKey(), 'a');
    reader.machine.now_us = 100'000;  // the caller comes back after the release
    uint64_t waited = reader.machine.waited_ms;
    EXPECT_EQ(reader.keyboard.ReadKey(), 'a');  // the second press, taken as it comes
    // The clock goes from 100 to 150 ms in the settling wait; the remaining 50 ms until the press
    // at 200 ms are port reads of 10 us each.
    EXPECT_EQ(reader.machine.waited_ms - waited, 50u);
    EXPECT_GE(reader.machine.now_us, 200'000u);
    EXPECT_LT(reader.machine.now_us, 201'000u);
    // Held on: the new press gets its own first-repeat delay.
    waited = reader.machine.waited_ms;
    EXPECT_EQ(reader.keyboard.ReadKey(), 'a');
    EXPECT_EQ(reader.machine.waited_ms - waited, 250u);
}

TEST(KeyboardReadKey, CtrlBreakWhileWaitingCallsTheBreakHandler) {
    Reader reader({{0, 0x9E}, {5'000'000, 0x1E}});
    // A thousand reads take 10 ms, long before the key at 5 s, so only the break can end this
    // wait. The 9Eh on the port is a release code and gives no character.
    reader.machine.ctrl_break_at_poll = 1000;
    EXPECT_THROW(reader.keyboard.ReadKey(), BreakSeen);
    EXPECT_EQ(reader.breaks, 1);
}

TEST(KeyboardReadKey, BreakHandlerThatReturnsEndsTheWaitWithEscape) {
    // A held break must not leave the reader waiting for keys that may
    // never come (the key script has ended).
    ScanReplayMachine machine({{0, 0x9E}, {1'000'000, 0x1E}});
    machine.ctrl_break_at_poll = 10;
    HardwareAccess hardware(machine);
    int breaks = 0;
    Keyboard keyboard(hardware, [&] { ++breaks; });
    EXPECT_EQ(keyboard.ReadKey(), Keyboard::kEscape);
    EXPECT_EQ(breaks, 1);
    // The machine hands out the break once, so this call polls on until the press at 1 s.
    EXPECT_EQ(keyboard.ReadKey(), 'a') << "the next call waits as usual";
}

TEST(KeyboardReadKey, PollLimitEndsAWaitOnAPortThatNeverChanges) {
    ScanReplayMachine machine({{0, 0x9E}});
    HardwareAccess hardware(machine);
    int breaks = 0;
    Keyboard keyboard(
        hardware, [&] { ++breaks; }, KeyboardOptions{true, 5000});
    EXPECT_EQ(keyboard.ReadKey(), Keyboard::kEscape);
    EXPECT_EQ(breaks, 1);
    // Leaves room for two reads outside the counted polls.
    EXPECT_LE(machine.port60_reads, 5002);
}

TEST(KeyboardReadKey, EmptiesTheBiosBufferAndShiftStateOnEveryCall) {
    Reader reader({{0, 0x1E}});
    auto& memory = reader.machine.low_memory;
    // Words are little-endian, so 1Eh, 00h is offset 001Eh. The buffer is empty when head (41Ah)
    // and tail (41Ch) are equal; the test expects both to be set to this start, not just to each
    // other.
    memory[0x480] = 0x1E;  // buffer start 001Eh
    memory[0x481] = 0x00;
    memory[0x41A] = 0x24;  // head and tail apart: keys waiting
    memory[0x41C] = 0x2A;
    memory[0x417] = 0x43;
    memory[0x418] = 0x02;
    EXPECT_EQ(reader.keyboard.ReadKey(), 'a');
    EXPECT_EQ(memory[0x41A], 0x1E);
    EXPECT_EQ(memory[0x41B], 0x00);
    EXPECT_EQ(memory[0x41C], 0x1E);
    EXPECT_EQ(memory[0x41D], 0x00);
    EXPECT_EQ(memory[0x417], 0);
    EXPECT_EQ(memory[0x418], 0);
}

TEST(KeyboardEcho, SendsTheEchoCommandToTheKeyboard) {
    Reader reader({});
    reader.keyboard.KeyboardEcho();
    EXPECT_EQ(reader.machine.port60_writes, std::vector<uint8_t>{0xEE});
}

// --- On the emulated PC's keyboard controller ----------------------------------------

class ScriptedKeys : public dos_runtime::KeySource {
public:
    explicit ScriptedKeys(std::vector<dos_runtime::KeyStroke> keys) : keys_(keys.begin(), keys.end()) {}
    // Hands out strokes in order, then nullopt from there on, which the last test relies on to
    // have its final ReadKey end in a break.
    std::optional<dos_runtime::KeyStroke> NextKey() override {
        if (keys_.empty()) return std::nullopt;
        dos_runtime::KeyStroke next = keys_.front();
        keys_.pop_front();
        return next;
    }

private:
    std::deque<dos_runtime::KeyStroke> keys_;
};

TEST(KeyboardOnTheEmulatedPc, ReadsTypedKeysAndEndsWithCtrlBreak) {
    auto pc = testing_pc::MakePc();
    // Each stroke lists its press codes, then its release codes. Alt's release B8h stands alone in
    // the second list, as it is what completes the typed code.
    ScriptedKeys keys({
        {{0x2A, 0x03}, {0x83, 0xAA}},                          // Shift+2
        {{0x1E}, {0x9E}},                                      // a
        {{0xE0, 0x50}, {0xE0, 0xD0}},                          // Down, from the grey cursor keys
        {{0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x49, 0xC9}, {0xB8}},  // Alt+139 on the keypad
        {{0x1C}, {0x9C}},                                      // Enter
    });
    pc->SetKeySource(&keys);
    HardwareAccess hardware(*pc);
    int breaks = 0;
    Keyboard keyboard(hardware, [&] {
        ++breaks;
        throw BreakSeen{};
    });
    // Sent before the first read, so anything the echo leaves on the port must not show up as a
    // character ahead of '@'.
    keyboard.KeyboardEcho();
    EXPECT_EQ(keyboard.ReadKey(), '@');
    EXPECT_EQ(keyboard.ReadKey(), 'a');
    // Down takes two calls, 0 and then 50h, so five strokes give six results and the seventh call
    // finds no key.
    EXPECT_EQ(keyboard.ReadKey(), 0);
    EXPECT_EQ(keyboard.ReadKey(), 0x50);
    EXPECT_EQ(keyboard.ReadKey(), 0x8B);
    EXPECT_EQ(keyboard.ReadKey(), 0x0D);
    EXPECT_FALSE(keyboard.State().ShiftDown);
    EXPECT_THROW(keyboard.ReadKey(), BreakSeen);  // the keys have run out
    EXPECT_EQ(breaks, 1);
}

}  // namespace
}  // namespace romsmith
