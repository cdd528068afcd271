#include "chipset/chipset_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chipset/write_enable_methods.h"

namespace romsmith {
namespace {

bool Named(std::span<const BridgeRow> table, std::string_view name) {
    for (const BridgeRow& row : table)
        if (row.name == name || row.name_below == name) return true;
    return false;
}

// Every row names a device a PCI bus can show: a vendor ID other than 0000h
// and FFFFh (what an empty slot reads), device ranges in order below FFFFh,
// and a name, with a second name exactly where a revision splits the row.
TEST(ChipsetTables, EveryBridgeRowIsAPciDeviceWithAName) {
    for (auto table : {NorthBridgeTable(), SouthBridgeTable()}) {
        EXPECT_FALSE(table.empty());
        for (const BridgeRow& row : table) {
            SCOPED_TRACE(row.name);
            EXPECT_FALSE(row.name.empty()) << std::hex << row.vendor << ":" << row.devices.first;
            EXPECT_NE(row.vendor, 0x0000);
            EXPECT_NE(row.vendor, 0xFFFF);
            EXPECT_LE(row.devices.first, row.devices.last);
            EXPECT_LT(row.devices.last, 0xFFFF);
            if (row.devices.second_first <= row.devices.second_last) {
                EXPECT_LT(row.devices.second_last, 0xFFFF);
            }
            EXPECT_EQ(row.revision_from > 0, !row.name_below.empty()) << "a revision rule needs both names";
        }
    }
}

// A rule without a name would name the chipset "", one without a north
// bridge would match a row's empty name below a revision.
TEST(ChipsetTables, EveryRuleHasANameAndANorthBridge) {
    ASSERT_FALSE(ChipsetNameRules().empty());
    for (const ChipsetNameRule& rule : ChipsetNameRules()) {
        EXPECT_FALSE(rule.name.empty()) << rule.north;
        EXPECT_FALSE(rule.north.empty()) << rule.name;
    }
}

// Compares each row with the later rows of the same table, so a pair is seen once. The two tables
// are not compared with each other, since one ID may stand in both.
TEST(ChipsetTables, NoDeviceIsListedTwiceForAVendor) {
    for (auto table : {NorthBridgeTable(), SouthBridgeTable()}) {
        for (size_t i = 0; i < table.size(); ++i) {
            for (size_t j = i + 1; j < table.size(); ++j) {
                if (table[i].vendor != table[j].vendor) continue;
                // The counter is wider than a device ID: a 16-bit one would wrap to 0 after FFFFh
                // and the loop would not end for a range reaching that far.
                for (uint32_t d = table[i].devices.first; d <= table[i].devices.last; ++d) {
                    EXPECT_FALSE(table[j].devices.Contains(uint16_t(d)))
                        << table[i].name << " and " << table[j].name << " share a device id";
                }
            }
        }
    }
}

// A misspelt name in a rule would never match: every name a rule uses must
// be one the bridge tables give.
TEST(ChipsetTables, EveryRuleNameIsABridgeName) {
    for (const ChipsetNameRule& rule : ChipsetNameRules()) {
        EXPECT_TRUE(Named(NorthBridgeTable(), rule.north)) << rule.name << ": " << rule.north;
        for (std::string_view south : rule.south) {
            // Empty entries of the south list name no bridge. They have to be skipped, because
            // Named would find an empty text in rows without a second name.
            if (!south.empty()) {
                EXPECT_TRUE(Named(SouthBridgeTable(), south)) << rule.name << ": " << south;
            }
        }
    }
}

// Inserting into the set fails for a pair it already holds, so the failure is reported at the rule
// that repeats it. A rule for any south bridge is entered with "*" in place of a name.
TEST(ChipsetTables, NoTwoRulesMatchTheSamePair) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const ChipsetNameRule& rule : ChipsetNameRules()) {
        if (rule.AnySouth()) {
            EXPECT_TRUE(pairs.insert({std::string(rule.north), "*"}).second) << rule.name;
            continue;
        }
        for (std::string_view south : rule.south) {
            if (south.empty()) continue;
            EXPECT_TRUE(pairs.insert({std::string(rule.north), std::string(south)}).second) << rule.name;
        }
    }
    // The set cannot see this overlap: {X, "*"} and {X, "Y"} are different keys, yet both rules
    // match X together with Y.
    for (const auto& [north, south] : pairs) {
        if (south == "*") continue;
        EXPECT_FALSE(pairs.count({north, "*"})) << north << " has an any-south rule and a pair rule";
    }
}

// A vendor's rows apply in order, so a row for all its devices after a
// narrower one would override the narrower one.
TEST(ChipsetTables, AVendorsRowForAllDevicesComesFirst) {
    const auto rows = VendorMethodTable();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].devices.first != kAnyDevice.first || rows[i].devices.last != kAnyDevice.last) continue;
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(rows[j].side == rows[i].side && rows[j].vendor == rows[i].vendor)
                << "vendor " << std::hex << rows[i].vendor << " has a row before its row for all devices";
        }
    }
}

TEST(ChipsetTables, LookUpAppliesTheRevisionRules) {
    // 0Fh and 10h lie on either side of the split, as do 87h and 88h below: the revision at the
    // split already gets the newer name.
    EXPECT_EQ(LookUpBridgeName(NorthBridgeTable(), 0x8086, 0x04A3, 0x0F), "i82433LX");
    EXPECT_EQ(LookUpBridgeName(NorthBridgeTable(), 0x8086, 0x04A3, 0x10), "i82433NX");
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x8086, 0x0484, 0x87), "i82378ZB SIO");
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x8086, 0x0484, 0x88), "i82379AB SIO.A");
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x1066, 0x8002, 0), "Vesuvius V3-LS");
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x10DE, 0x0365, 0), "nVidia MCP55 LPC Bridge");
    // An ID that no row covers gives an empty name.
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x10DE, 0x0368, 0), "");
    // The same ID has a different name in each table, so the result depends on the table the
    // caller passes.
    EXPECT_EQ(LookUpBridgeName(NorthBridgeTable(), 0x1022, 0x7454, 0), "AMD-8151");
    EXPECT_EQ(LookUpBridgeName(SouthBridgeTable(), 0x1022, 0x7454, 0), "AMD-8151 System Controller");
}

TEST(WriteEnableMethodTable, EveryChangeHasALabelAndEveryRowAPrefix) {
    for (const MethodRow& row : MethodTable()) {
        EXPECT_FALSE(row.prefix.empty());
        EXPECT_EQ(row.prefix.substr(row.prefix.size() - 2), ": ");
        for (const MethodStep& step : row.steps) {
            if (step.kind == StepKind::Change) {
                EXPECT_FALSE(step.label.empty()) << row.prefix;
            }
            // A byte register cannot take doubleword masks.
            if (step.target == StepTarget::IndexData || step.target == StepTarget::IoPort ||
                step.target == StepTarget::SuperIo) {
                EXPECT_EQ(step.Decided() & ~0xFFu, 0u) << row.prefix << step.label;
            }
        }
    }
}

// Every method a bridge or a vendor can choose has exactly one row, so a
// choice never falls silently to "no method"; the one code that means an
// unknown nVidia bridge has none, as it should.
TEST(WriteEnableMethodTable, EveryChosenMethodHasOneRow) {
    auto rows_of = [](MethodCode method) {
        size_t n = 0;
        for (const MethodRow& row : MethodTable()) n += row.method == method;
        return n;
    };
    auto check = [&](const MethodChoice& choice, std::string_view where) {
        if (choice.north && *choice.north != NorthMethodCode::None) {
            EXPECT_EQ(rows_of(*choice.north), 1u) << where;
        }
        if (choice.south && *choice.south != SouthMethodCode::None && *choice.south != SouthMethodCode::NforceUnknown) {
            EXPECT_EQ(rows_of(*choice.south), 1u) << where;
        }
        if (!choice.with_north_name.empty()) {
            EXPECT_EQ(rows_of(choice.south_with_north), 1u) << where;
        }
    };
    for (auto table : {NorthBridgeTable(), SouthBridgeTable()})
        for (const BridgeRow& row : table) check(row.choice, row.name);
    for (const VendorMethodRow& row : VendorMethodTable()) check(row.choice, "a vendor row");
    for (const SuperIoChipRow& row : SuperIoChipTable()) {
        if (row.lpc_method != LpcMethodCode::None) {
            EXPECT_EQ(rows_of(row.lpc_method), 1u) << row.name;
        }
    }
    EXPECT_EQ(rows_of(SouthMethodCode::NforceUnknown), 0u);
    EXPECT_EQ(FindMethodRow(SouthMethodCode::None), nullptr);
}

}  // namespace
}  // namespace romsmith
