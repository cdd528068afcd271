// The write gate's record: kept before a register opens, removed once it
// is closed, restored first by the run after one that died, and a gate
// found open without a record closed to its documented closed value.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "chipset/flash_write_access.h"
#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

using Lines = std::vector<std::string>;

class MemoryRecord final : public GateRecordStore {
public:
    std::optional<std::string> Load() override { return text; }
    Result<void> Store(std::string_view kept) override {
        if (on_store) on_store();
        if (!refusal.empty()) return Error(refusal);
        text = std::string(kept);
        return {};
    }
    void Remove() override { text.reset(); }

    std::optional<std::string> text;
    std::string refusal;
    std::function<void()> on_store;
};

// A 440BX with its PIIX4: the gate is XBCS (4Ch of 00:07.0), whose bit 18
// lets writes through; bits 22, 23 and 25 widen the decoded range.
constexpr uint32_t kClosed = 0x00000201;
constexpr uint32_t kOpen = 0x02C40201;
constexpr const char* kRecordLine = "pci 38 4C 00000201 Intel method: reg $4C\n";

struct RecordBoard {
    RecordBoard() : b(Board()) {
        started = b.Start();
        b.support->WriteAccess().SetGateRecord(&record);
    }
    static Profile Board() {
        Profile p = BareProfile();
        p.pci = {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)};
        return p;
    }
    uint32_t Xbcs() { return b.Function("00:07.0").Get(0x4C); }
    void SetXbcs(uint32_t value) { b.Function("00:07.0").Set(0x4C, value); }

    BoardFixture b;
    MemoryRecord record;
    bool started = false;
};

TEST(GateRecord, KeptBeforeTheGateOpensAndRemovedOnceItReadsClosed) {
    RecordBoard r;
    ASSERT_TRUE(r.started);
    r.SetXbcs(kClosed);
    std::optional<uint32_t> at_store;
    r.record.on_store = [&] { at_store = r.Xbcs(); };

    EXPECT_TRUE(r.b.support->SetFlashWriteAccess(true));
    EXPECT_EQ(at_store, kClosed) << "the record was written after the register opened";
    EXPECT_EQ(r.record.text, kRecordLine);
    EXPECT_EQ(r.Xbcs(), kOpen);
    EXPECT_TRUE(r.b.WriteReaches());

    EXPECT_TRUE(r.b.support->SetFlashWriteAccess(false));
    EXPECT_FALSE(r.record.text.has_value());
    EXPECT_EQ(r.Xbcs(), kClosed);
    EXPECT_FALSE(r.b.WriteReaches());
}

TEST(GateRecord, ARecordThatCannotBeKeptLeavesTheGateClosed) {
    RecordBoard r;
    ASSERT_TRUE(r.started);
    r.SetXbcs(kClosed);
    r.record.refusal = "cannot keep the record /run/romsmith.gate: No space left on device";
    const size_t start = r.b.LogSize();
    r.b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(r.b.LogFrom(start),
              (Lines{"Intel method: reg $4C = 00000201",
                     "Intel method: reg $4C left closed: cannot keep the record /run/romsmith.gate: No space left on "
                     "device"}));
    EXPECT_EQ(r.Xbcs(), kClosed);
    EXPECT_FALSE(r.b.WriteReaches());
}

TEST(GateRecord, TheRunAfterOneThatDiedRestoresTheRecordFirst) {
    struct Case {
        const char* what;
        std::string record;
        Lines first_lines;
    };
    const Case cases[] = {
        {"the record of the dead run",
         kRecordLine,
         {"A run that died left flash write access on: restoring what it recorded",
          "Intel method: reg $4C read 02C40201, restored to 00000201, reads 00000201",
          "Intel method: reg $4C = 00000201"}},
        // Only a register of the identified methods is ever written back;
        // the gate found open is then closed as if there were no record.
        {"a record naming another register",
         "pci 38 80 12345678 somebody's register\nport 00CF 06 reset\n",
         {"A run that died left flash write access on: restoring what it recorded",
          "Record line ignored, not a register of this chipset's methods: pci 38 80 12345678 somebody's register",
          "Record line ignored, not a register of this chipset's methods: port 00CF 06 reset",
          "Intel method: write access was already on (left by another program or a run that died): reg $4C read "
          "02C40201, closed to 02C00201, reads 02C00201",
          "Intel method: reg $4C = 02C00201"}},
        {"a garbled record",
         "pci zz\n",
         {"A run that died left flash write access on: restoring what it recorded",
          "Record line ignored, not a register of this chipset's methods: pci zz",
          "Intel method: write access was already on (left by another program or a run that died): reg $4C read "
          "02C40201, closed to 02C00201, reads 02C00201",
          "Intel method: reg $4C = 02C00201"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordBoard r;
        ASSERT_TRUE(r.started);
        r.SetXbcs(kOpen);
        r.record.text = c.record;
        const uint32_t other_before = r.b.Function("00:07.0").Get(0x80);
        const size_t start = r.b.LogSize();
        r.b.support->SetFlashWriteAccess(true);
        const Lines lines = r.b.LogFrom(start);
        const Lines first(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(lines.size(), c.first_lines.size())));
        EXPECT_EQ(first, c.first_lines);
        EXPECT_EQ(r.b.Function("00:07.0").Get(0x80), other_before);
        EXPECT_TRUE(r.b.WriteReaches());
        EXPECT_TRUE(r.b.support->SetFlashWriteAccess(false));
        EXPECT_FALSE(r.b.WriteReaches());
        EXPECT_FALSE(r.record.text.has_value());
        // Switching on again later in the run restores nothing more.
        const size_t again = r.b.LogSize();
        r.b.support->SetFlashWriteAccess(true);
        EXPECT_EQ(r.b.LogFrom(again).front(), c.first_lines.back());
    }
}

TEST(GateRecord, AGateFoundOpenWithoutARecordIsClosedToItsDocumentedValue) {
    RecordBoard r;
    ASSERT_TRUE(r.started);
    r.SetXbcs(kOpen);
    const size_t start = r.b.LogSize();
    r.b.support->SetFlashWriteAccess(true);
    const Lines lines = r.b.LogFrom(start);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "Intel method: write access was already on (left by another program or a run that died): reg $4C "
              "read 02C40201, closed to 02C00201, reads 02C00201");
    EXPECT_TRUE(r.b.support->SetFlashWriteAccess(false));
    // The write bit is off; the decoding the firmware set up stays.
    EXPECT_EQ(r.Xbcs(), 0x02C00201u);
    EXPECT_FALSE(r.b.WriteReaches());
}

TEST(GateRecord, AClosedGateIsLeftAsItIs) {
    RecordBoard r;
    ASSERT_TRUE(r.started);
    // The decoding bits alone do not let a write through.
    r.SetXbcs(0x02C00201);
    const size_t start = r.b.LogSize();
    r.b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(r.b.LogFrom(start).front(), "Intel method: reg $4C = 02C00201");
}

}  // namespace
}  // namespace romsmith::testing
