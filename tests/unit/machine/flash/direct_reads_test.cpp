// A chip model's array read straight from its cells by the address space
// must answer as the model itself would, whatever happens between reads.
#include <gtest/gtest.h>

#include <vector>

#include "dos_runtime/address_space.h"
#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

constexpr uint16_t kSst39sf020a = 0xBFB6;  // JEDEC, 256 KB
constexpr uint16_t k28F004 = 0x89A7;       // Intel, 512 KB
constexpr uint32_t kAt = 0x12345;          // the chip offset read

// What happens between two reads: a write cycle at a chip offset, or time.
struct Step {
    enum Kind { Write, Wait } kind;
    uint32_t offset = 0;
    uint8_t value = 0;
};
Step W(uint32_t offset, uint8_t value) { return {Step::Write, offset, value}; }
Step Us(uint32_t us) { return {Step::Wait, us, 0}; }

// One chip mapped at the top of 4 GB and read through an address space,
// and its twin driven directly: every read of the one must equal the
// other's.
class Twins {
public:
    Twins(uint16_t id, const FlashFaults& faults)
        : mapped_(id, faults, Pattern(Size(id))), twin_(id, faults, Pattern(Size(id))) {
        space_.MapDevice(uint32_t(0x100000000ull - mapped_.Model().DecodeSpan()), mapped_.Model().DecodeSpan(),
                         mapped_.Model());
    }
    void Read(uint32_t offset) {
        const uint32_t physical = uint32_t(0x100000000ull - mapped_.Model().Size() + offset);
        EXPECT_EQ(space_.Read8(physical), twin_.R(offset)) << "at chip offset " << offset;
    }
    void Do(const Step& step) {
        const uint32_t physical = uint32_t(0x100000000ull - mapped_.Model().Size() + step.offset);
        if (step.kind == Step::Write) {
            space_.Write8(physical, step.value);
            twin_.W(step.offset, step.value);
        } else {
            mapped_.Wait(step.offset);
            twin_.Wait(step.offset);
        }
    }

private:
    static uint32_t Size(uint16_t id) {
        dos_runtime::VirtualClock clock;
        return MakeFlashModel(id, {}, {}, clock)->Size();
    }
    dos_runtime::AddressSpace space_;  // outlives the chip, which may hold its offer
    ChipHarness mapped_, twin_;
};

TEST(DirectReads, EveryChangeOfTheChipShowsInTheNextRead) {
    FlashFaults none;
    FlashFaults power_cut;
    power_cut.power_fail_after_writes = 1;
    FlashFaults stuck;
    stuck.stuck_zero_bits = {{kAt, 0x0F}};
    FlashFaults protect;
    protect.write_protect = true;
    struct Case {
        const char* what;
        uint16_t id;
        FlashFaults faults;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"JEDEC ID entry", kSst39sf020a, none, {W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0x90)}},
        {"JEDEC byte program, read while busy",
         kSst39sf020a,
         none,
         {W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0xA0), W(kAt, 0x35)}},
        {"JEDEC byte program, then its time passes",
         kSst39sf020a,
         none,
         {W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0xA0), W(kAt, 0x35), Us(100)}},
        {"JEDEC sector erase, then its time passes",
         kSst39sf020a,
         none,
         {W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0x80), W(0x5555, 0xAA), W(0x2AAA, 0x55), W(kAt, 0x30),
          Us(100000)}},
        {"the power fails at the next write", kSst39sf020a, power_cut, {W(0, 0xF0)}},
        {"stuck bits where the chip is read", kSst39sf020a, stuck, {}},
        {"a write-protected chip given a program",
         kSst39sf020a,
         protect,
         {W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0xA0), W(kAt, 0x35)}},
        {"Intel read status", k28F004, none, {W(0, 0x70)}},
        {"Intel program, read while busy", k28F004, none, {W(kAt, 0x40), W(kAt, 0x35)}},
        {"Intel program, done, back to the array", k28F004, none, {W(kAt, 0x40), W(kAt, 0x35), Us(1000), W(0, 0xFF)}},
        {"Intel ID", k28F004, none, {W(0, 0x90)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twins twins(c.id, c.faults);
        for (int i = 0; i < 3; ++i) twins.Read(kAt);
        for (const Step& step : c.steps) twins.Do(step);
        for (uint32_t offset : {kAt, kAt, 0u, 1u, kAt + 1}) twins.Read(offset);
    }
}

}  // namespace
}  // namespace romsmith::machine
