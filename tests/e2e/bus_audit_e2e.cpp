// What reaches the hardware during a whole flash, cycle by cycle: every
// memory write and every port output of the bus trace must lie in the chip's
// window, in its firmware-hub lock registers, in a register that the
// write-enable method of the board names, or among the few the machine's
// services need (timer and speaker, keyboard controller, the CMOS size
// probe, the PCI and Super I/O address ports). One board per write-enable
// method family and board step, and one chip per command family; any other
// write fails the test.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

struct Window {
    uint32_t start;
    uint64_t end;  // one past the last byte
};

// A configuration register a method writes: bus 0, device, function and the
// doubleword register.
struct ConfigReg {
    uint8_t device, function, reg;
};

// An index/data pair and the registers behind it that may be written.
struct IndexedRegs {
    uint16_t index_port, data_port;
    std::vector<uint8_t> regs;
};

struct Allowed {
    std::vector<Window> memory;
    // Detection looks for a chip that was not placed in windows of 32 KB to
    // 1 MB ending at 4 GB: its command cycles (5555h, 2AAAh) and ID exit
    // (offset 0) in each window may be written too.
    bool detection_probes = true;
    std::vector<ConfigReg> config;
    std::vector<IndexedRegs> indexed;
    std::vector<uint16_t> ports;  // written with any value
};

// Checks each line of a trace against what may be written.
class BusAuditor {
public:
    explicit BusAuditor(const Allowed& allowed) : allowed_(allowed) {
        // The services every run uses: the timer and speaker, the keyboard
        // controller and A20.
        for (uint16_t p : std::initializer_list<uint16_t>{0x42, 0x43, 0x61, 0x60, 0x64, 0x92}) {
            service_ports_.insert(p);
        }
        ports_ = service_ports_;
        for (uint16_t p : allowed.ports) ports_.insert(p);
        // The CMOS size probe writes registers 10h and 50h, and 90h of the
        // upper bank; the Super I/O search selects at 2Eh and 4Eh, and the
        // exit of ITE chips writes register 02h.
        indexed_.push_back({0x70, 0x71, {0x10, 0x50}});
        indexed_.push_back({0x72, 0x73, {0x90}});
        indexed_.push_back({0x2E, 0x2F, {0x02}});
        indexed_.push_back({0x4E, 0x4F, {0x02}});
        for (const IndexedRegs& r : allowed.indexed) indexed_.push_back(r);
    }

    void operator()(std::string_view line) {
        TraceLine t = ParseTraceLine(line);
        if (t.kind == "MW8" || t.kind == "MWB") {
            uint64_t end = uint64_t(t.address) + (t.kind == "MWB" ? t.value : 1);
            if (!InMemoryWindows(t.address, end)) Refuse(line);
            memory_writes_ += t.kind == "MWB" ? t.value : 1;
            return;
        }
        if (t.kind.rfind("OUT", 0) != 0) return;
        const uint16_t port = uint16_t(t.address);
        if (t.kind == "OUT32" && port == 0x0CF8) {
            selected_ = t.value;
            return;
        }
        if (t.kind == "OUT8" && port == 0x0CFB) return;  // configuration mechanism #1
        if (port >= 0x0CFC && port <= 0x0CFF) {
            if (ConfigWriteAllowed(uint8_t((selected_ & 0xFC) | (port - 0x0CFC)))) {
                ++method_writes_;
            } else {
                Refuse(line);
            }
            return;
        }
        // An index port selects (any value); a data port writes the register
        // selected, which one of the pairs on that port must name.
        bool index_port = false, data_port = false, named = false;
        for (const IndexedRegs& pair : indexed_) {
            if (port == pair.index_port) index_port = true;
            if (port == pair.data_port) {
                data_port = true;
                const uint8_t index = last_index_[pair.index_port];
                named = named || std::find(pair.regs.begin(), pair.regs.end(), index) != pair.regs.end();
            }
        }
        if (index_port) {
            last_index_[port] = uint8_t(t.value);
            return;
        }
        if (data_port && named) {
            ++method_writes_;
            return;
        }
        if (!data_port && ports_.count(port)) {
            if (!service_ports_.count(port)) ++method_writes_;
            return;
        }
        Refuse(line);
    }

    const std::vector<std::string>& Refused() const { return refused_; }
    uint64_t MemoryWrites() const { return memory_writes_; }
    // Writes to the method's own registers and ports.
    uint64_t MethodWrites() const { return method_writes_; }

private:
    bool InMemoryWindows(uint32_t start, uint64_t end) const {
        for (const Window& w : allowed_.memory)
            if (start >= w.start && end <= w.end) return true;
        if (allowed_.detection_probes && end == uint64_t(start) + 1) {
            for (unsigned n = 15; n <= 20; ++n) {
                const uint32_t base = uint32_t(0x100000000ull - (1ull << n));
                for (uint32_t offset : {0x0000u, 0x2AAAu, 0x5555u})
                    if (start == base + offset) return true;
            }
        }
        return false;
    }
    bool ConfigWriteAllowed(uint8_t reg) const {
        if ((selected_ & 0x80000000u) == 0 || ((selected_ >> 16) & 0xFF) != 0) return false;
        const uint8_t device = uint8_t((selected_ >> 11) & 0x1F), function = uint8_t((selected_ >> 8) & 7);
        for (const ConfigReg& c : allowed_.config)
            if (c.device == device && c.function == function && c.reg == (reg & 0xFC)) return true;
        return false;
    }
    void Refuse(std::string_view line) {
        if (refused_.size() < 20) refused_.emplace_back(line);
    }

    const Allowed& allowed_;
    std::set<uint16_t> service_ports_, ports_;
    std::vector<IndexedRegs> indexed_;
    std::map<uint16_t, uint8_t> last_index_;
    uint32_t selected_ = 0;
    std::vector<std::string> refused_;
    uint64_t memory_writes_ = 0, method_writes_ = 0;
};

// Profile text for the parts of a board.
std::string Function(const char* at, const char* id, uint32_t class_code, unsigned revision) {
    char text[160];
    std::snprintf(text, sizeof text, "\n[[pci]]\nat = \"%s\"\nid = \"%s\"\nrevision = 0x%02X\nclass = 0x%06X\n", at, id,
                  revision, class_code);
    return text;
}
std::string Host(const char* id, unsigned revision = 1) { return Function("00:00.0", id, 0x060000, revision); }
std::string Isa(const char* id, const char* at = "00:07.0") { return Function(at, id, 0x060100, 2); }
std::string PciGate(const char* at, unsigned reg, uint32_t mask, uint32_t value) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "\n[[gate]]\nkind = \"pci\"\nat = \"%s\"\nreg = 0x%02X\nmask = 0x%08X\nvalue = 0x%08X\n", at, reg,
                  mask, value);
    return text;
}
std::string PortGate(unsigned port, unsigned mask, unsigned value) {
    char text[160];
    std::snprintf(text, sizeof text, "\n[[gate]]\nkind = \"port\"\nport = 0x%04X\nmask = 0x%02X\nvalue = 0x%02X\n",
                  port, mask, value);
    return text;
}
std::string IndexGate(unsigned index, unsigned data, unsigned reg, unsigned mask, unsigned value) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "\n[[gate]]\nkind = \"index\"\nindex_port = 0x%02X\ndata_port = 0x%02X\nreg = 0x%02X\n"
                  "mask = 0x%02X\nvalue = 0x%02X\n",
                  index, data, reg, mask, value);
    return text;
}
std::string SuperIoGate(unsigned reg, unsigned mask, unsigned value) {
    char text[160];
    std::snprintf(text, sizeof text, "\n[[gate]]\nkind = \"superio\"\nreg = 0x%02X\nmask = 0x%02X\nvalue = 0x%02X\n",
                  reg, mask, value);
    return text;
}
std::string SuperIo(unsigned port, unsigned id) {
    char text[80];
    std::snprintf(text, sizeof text, "\n[superio]\nport = 0x%02X\nid = 0x%04X\n", port, id);
    return text;
}

std::string Bios(const std::string& lines) { return "\n[bios]\n" + lines; }

constexpr uint8_t kSouth = 7;
constexpr uint32_t kChipSize = 128 * 1024;  // every bridge decodes the top 128 KB
const Window kTopWindow{uint32_t(0x100000000ull - kChipSize), 0x100000000ull};

ConfigReg South(uint8_t reg) { return {kSouth, 0, reg}; }

struct MethodCase {
    const char* name;
    std::string board;  // profile text of the board: functions, gates, Super I/O, BIOS
    Allowed method;     // what the method names, and where the route writes the chip
};
void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.name; }

std::vector<MethodCase> MethodCases() {
    const std::string piix4 = Host("8086:7192") + Isa("8086:7110");
    const std::string vt8233 = Host("1106:3099") + Isa("1106:3074") + PciGate("00:07.0", 0x40, 0x10, 0x10);
    return {
        // North methods.
        {"via_old",
         Host("1106:0505") + IndexGate(0xA8, 0xA9, 0x11, 0x40, 0x40),
         {{kTopWindow}, true, {}, {{0xA8, 0xA9, {0x11}}}, {}}},
        {"sis_old",
         Host("1039:0496") + PciGate("00:00.0", 0xD0, 0xF8, 0xF8),
         {{kTopWindow}, true, {{0, 0, 0xD0}}, {}, {}}},
        // The M1451 form writes through the BIOS segments below 1 MB.
        {"ali_old_m1451",
         Host("10B9:1451") + Isa("10B9:1449") + PciGate("00:00.0", 0x4C, 0xFF000000, 0),
         {{{0xE0000, 0x100000}}, false, {{0, 0, 0x4C}}, {}, {}}},
        // The M1489 form switches 64 KB banks through register 2Bh and
        // writes through segment F000h.
        {"ali_old_m1489",
         Host("10B9:1489") + IndexGate(0x22, 0x23, 0x12, 0x11, 0x11) + IndexGate(0x22, 0x23, 0x21, 0x20, 0x20),
         {{{0xF0000, 0x100000}}, false, {}, {{0x22, 0x23, {0x03, 0x12, 0x21, 0x2B}}}, {}}},
        {"cypress_old",
         Host("1080:0600") + IndexGate(0x22, 0x23, 0x12, 0x10, 0x00),
         {{kTopWindow}, true, {}, {{0x22, 0x23, {0x12}}}, {}}},
        // South methods.
        {"intel", piix4, {{kTopWindow}, true, {South(0x4C)}, {}, {}}},
        {"intel_8xx", Host("8086:2570") + Isa("8086:24D0"), {{kTopWindow}, true, {South(0x4C), South(0xE0)}, {}, {}}},
        {"intel_9xx", Host("8086:2580") + Isa("8086:2640"), {{kTopWindow}, true, {South(0xDC), South(0xD8)}, {}, {}}},
        {"vt8233", Host("1106:3099") + Isa("1106:3074"), {{kTopWindow}, true, {South(0x40)}, {}, {}}},
        {"via_amd_vt82c686",
         Host("1106:0691") + Isa("1106:0686") + PciGate("00:07.0", 0x40, 1, 1),
         {{kTopWindow}, true, {South(0x40)}, {}, {}}},
        {"via_amd_amd766",
         Host("1022:700E") + Isa("1022:7410") + PciGate("00:07.0", 0x40, 1, 1),
         {{kTopWindow}, true, {South(0x40)}, {}, {}}},
        {"ali_variant_1",
         Host("10B9:1541") + Isa("10B9:1533") + PciGate("00:07.0", 0x44, 0x40000000, 0x40000000) +
             PciGate("00:07.0", 0x40, 0x04, 0),
         {{kTopWindow}, true, {South(0x44), South(0x40), South(0x78), South(0x7C)}, {}, {}}},
        {"ali_variant_0",
         Host("10B9:1521") + Isa("10B9:1523") + PciGate("00:07.0", 0x44, 0x40000000, 0x40000000),
         {{kTopWindow}, true, {South(0x44), South(0x40)}, {}, {}}},
        {"sis_1",
         Host("1039:0406") + Isa("1039:0008") + PciGate("00:07.0", 0x40, 0x0B, 0x0B) +
             IndexGate(0x22, 0x23, 0x80, 0x24, 0x04) + IndexGate(0x22, 0x23, 0x70, 0x24, 0x04),
         {{kTopWindow}, true, {South(0x40)}, {{0x22, 0x23, {0x80, 0x70}}}, {}}},
        {"sis_2",
         Host("1039:5511") + Isa("1039:0008") + IndexGate(0x22, 0x23, 0x50, 0x24, 0x04),
         {{kTopWindow}, true, {South(0x40)}, {{0x22, 0x23, {0x50}}}, {}}},
        {"sis_3",
         Host("1039:0530") + Isa("1039:0008") + PciGate("00:07.0", 0x44, 0x2400, 0x0400),
         {{kTopWindow}, true, {South(0x40), South(0x44)}, {}, {}}},
        {"sis_4",
         Host("1039:0540") + Isa("1039:0008") + PciGate("00:07.0", 0x44, 0xC000, 0x4000),
         {{kTopWindow}, true, {South(0x40), South(0x44)}, {}, {}}},
        {"smsc",
         Host("8086:7190") + Isa("1055:9460") + PciGate("00:07.0", 0x4C, 0x00040000, 0x00040000),
         {{kTopWindow}, true, {South(0x4C)}, {}, {}}},
        {"winbond",
         Host("1234:0001") + Isa("10AD:0565") + PciGate("00:07.0", 0x4C, 0xF000, 0xD000),
         {{kTopWindow}, true, {South(0x4C)}, {}, {}}},
        {"ite_1",
         Host("1234:0001") + Isa("1283:8872") + PciGate("00:07.0", 0x44, 0x8000, 0),
         {{kTopWindow}, true, {South(0x44)}, {}, {}}},
        {"ite_2",
         Host("1234:0001") + Isa("1283:8888") + PciGate("00:07.0", 0x50, 0xE0000000, 0xE0000000),
         {{kTopWindow}, true, {South(0x50)}, {}, {}}},
        {"reliance",
         Host("1166:0007") + Isa("1166:0200") + PciGate("00:07.0", 0x40, 0x200, 0x200) + PortGate(0x0C6F, 0x40, 0x40),
         {{kTopWindow}, true, {South(0x40), South(0x70)}, {}, {0x0C6F}}},
        {"picopower",
         Host("1066:0001") + Isa("1066:0002") + IndexGate(0x24, 0x26, 0x03, 0x40, 0x40),
         {{kTopWindow}, true, {}, {{0x24, 0x26, {0x03}}}, {}}},
        {"cyrix",
         Host("1078:0001") + Isa("1078:0100") + PciGate("00:07.0", 0x50, 0x00060000, 0x00060000),
         {{kTopWindow}, true, {South(0x50)}, {}, {}}},
        {"opti",
         Host("1045:C557") + Isa("1045:C558") + PciGate("00:07.0", 0x44, 0x80000000, 0x80000000) +
             PciGate("00:07.0", 0x48, 0xFF000000, 0x3F000000),
         {{kTopWindow}, true, {South(0x44), South(0x48)}, {}, {}}},
        {"utron",
         Host("3388:8011") + Isa("3388:8012") + PciGate("00:07.0", 0x60, 0x1002, 0x0002),
         {{kTopWindow}, true, {South(0x60)}, {}, {}}},
        {"umc",
         Host("1060:8881") + Isa("1060:886A") + PciGate("00:07.0", 0x44, 0x40000000, 0),
         {{kTopWindow}, true, {South(0x44)}, {}, {}}},
        {"cypress",
         Host("1080:C691") + Isa("1080:C693") + PciGate("00:07.0", 0x44, 0xE0000000, 0xE0000000),
         {{kTopWindow}, true, {South(0x44)}, {}, {}}},
        {"nforce_1",
         Host("10DE:01A4") + Isa("10DE:01B2") + PciGate("00:07.0", 0x44, 0x100, 0x100),
         {{kTopWindow}, true, {South(0x44), South(0x70), South(0x74), South(0x78), South(0x7C)}, {}, {}}},
        {"nforce_2",
         Host("10DE:01E0") + Isa("10DE:0060") + PciGate("00:07.0", 0x6C, 0x100, 0x100) +
             PciGate("00:07.0", 0x90, 0x00FF0000, 0),
         {{kTopWindow}, true, {South(0x6C), South(0x90)}, {}, {}}},
        // LPC methods, after the south method.
        {"ite_lpc",
         vt8233 + SuperIoGate(0x24, 0x7C, 0x7C) + SuperIo(0x2E, 0x8705),
         {{kTopWindow}, true, {South(0x40)}, {{0x2E, 0x2F, {0x24}}}, {}}},
        {"winbond_lpc",
         Host("1106:3099") + Isa("1106:3227") + PciGate("00:07.0", 0x40, 0x10, 0x10) + SuperIoGate(0x24, 0x38, 0x28) +
             SuperIo(0x4E, 0x6012),
         {{kTopWindow}, true, {South(0x40)}, {{0x4E, 0x4F, {0x24}}}, {}}},
        // Board steps.
        {"piix4_gpo_board",
         Host("8086:7190") + Isa("8086:7110") + Function("00:07.3", "8086:7113", 0x068000, 2) +
             PciGate("00:07.0", 0x4C, 0x00040000, 0x00040000) + PortGate(0x6135, 0x02, 0x00) +
             PortGate(0x6137, 0x04, 0x00) + Bios("dmi = false\naward_id = \"2A69KA1U\"\n"),
         {{kTopWindow},
          true,
          {South(0x4C), {kSouth, 3, 0x40}, {kSouth, 3, 0x80}},
          {},
          {0x6134, 0x6135, 0x6136, 0x6137}}},
        {"ich_gpio_board",
         Host("8086:2560") + Isa("8086:24C0", "00:1f.0") + PciGate("00:1f.0", 0x4C, 0x00010000, 0x00010000) +
             PortGate(0x048E, 0x80, 0x80) + Bios("dmi = false\naward_id = \"6A69RM4L\"\n"),
         {{kTopWindow}, true, {{0x1F, 0, 0x4C}, {0x1F, 0, 0xE0}}, {}, {0x048E}}},
        {"vt82c686_gpo_board",
         Host("1106:0691") + Isa("1106:0686") + Function("00:07.4", "1106:3057", 0x068000, 0x40) +
             PciGate("00:07.0", 0x40, 1, 1) + PortGate(0x604C, 0x10, 0x10) +
             Bios("dmi = false\naward_id = \"6A6LMA19\"\n"),
         {{kTopWindow}, true, {South(0x40)}, {}, {0x604C}}},
        {"msi_ms6380_board",
         vt8233 + PortGate(0x084D, 0x10, 0x10) +
             Bios("board_maker = \"MSI\"\nboard_product = \"MS-6380\"\nboard_version = \"2.0\"\n"),
         {{kTopWindow}, true, {South(0x40)}, {}, {0x084D}}},
        {"a7v266_board",
         vt8233 + PortGate(0x0370, 0x02, 0x02) + SuperIo(0x2E, 0x6014) + Bios("dmi = false\naward_id = \"A7V266\"\n"),
         {{kTopWindow},
          true,
          {South(0x40)},
          {{0x2E, 0x2F, {0x24, 0x2A, 0x07, 0xF0, 0xF1, 0x30, 0x60, 0x61}}},
          {0x0370}}},
        {"a7v8x_x_board",
         Host("1106:3189") + Isa("1106:3177") + PciGate("00:07.0", 0x40, 0x10, 0x10) + PortGate(0x0372, 0x04, 0x04) +
             Bios("dmi = false\naward_id = \"A7V8X-X\"\n"),
         {{kTopWindow}, true, {South(0x40)}, {}, {0x0372}}},
        // The BIOS makers' interfaces open the gate themselves: the program
        // writes no chipset register.
        {"award_interface", piix4 + Bios("interface = \"award\"\n"), {{kTopWindow}, true, {}, {}, {}}},
        {"ami_interface", piix4 + Bios("interface = \"ami\"\n"), {{kTopWindow}, true, {}, {}, {}}},
        {"asus_interface", piix4 + Bios("interface = \"asus\"\n"), {{kTopWindow}, true, {}, {}, {}}},
    };
}

struct AuditRun {
    Result result;
    std::vector<std::string> refused;
    uint64_t memory_writes = 0, method_writes = 0;
    std::string log;
};

// The Award BIOS ID a board's profile names, "" for none.
std::string AwardIdOf(const std::string& board) {
    size_t at = board.find("award_id = \"");
    if (at == std::string::npos) return "";
    at += 12;
    return board.substr(at, board.find('"', at) - at);
}

// A whole emergency flash of a fresh image on the machine of profile. An
// image for a board with an Award BIOS ID carries that ID 18h bytes below
// its end, where the board shows it.
AuditRun FlashAudited(const Sandbox& box, const fs::path& profile, uint32_t size, const Allowed& allowed,
                      std::vector<std::string> words = {}, const std::string& award_id = "") {
    for (const char* w : {"-LOG", "-E", "new.bin"}) words.push_back(w);
    std::string image = RandomImage(size, size / 1024 + 5);
    std::string id = award_id;
    id.resize(8, '\0');
    image.replace(size - 0x18, 8, id);
    if (award_id.empty()) image.replace(size - 0x18, 8, RandomImage(8, 99));
    WriteFile(box.Work() / "new.bin", image);
    fs::remove(box.Work() / "ROMSMITH.LOG");
    BusAuditor auditor(allowed);
    AuditRun run;
    run.result = RunTraced(box, On(profile, words), std::ref(auditor));
    run.refused = auditor.Refused();
    run.memory_writes = auditor.MemoryWrites();
    run.method_writes = auditor.MethodWrites();
    run.log = ReadFile(box.Work() / "ROMSMITH.LOG");
    return run;
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += "  " + l + "\n";
    return text;
}

class EveryMethodFamily : public ::testing::TestWithParam<MethodCase> {};

TEST_P(EveryMethodFamily, AWholeFlashWritesOnlyTheChipAndTheMethodsRegisters) {
    const MethodCase& c = GetParam();
    Sandbox box;
    fs::path profile = box.Root() / "machine" / "board.toml";
    fs::create_directories(profile.parent_path());
    // A page-write part: one of the command families a board of each method carries.
    WriteFile(profile,
              "name = \"" + std::string(c.name) + "\"\n\n[flash]\nid = \"BF07\"\ncontents = \"flash.bin\"\n" + c.board);
    AuditRun run = FlashAudited(box, profile, kChipSize, c.method, {}, AwardIdOf(c.board));
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err << run.log;
    EXPECT_NE(run.log.find("Flashing completed successfully"), std::string::npos) << run.log;
    EXPECT_TRUE(run.refused.empty()) << "writes no one named:\n" << Listed(run.refused) << run.log;
    EXPECT_GT(run.memory_writes, kChipSize) << "the flash reached the chip";
    bool interface = std::string(c.name).find("interface") != std::string::npos;
    if (!interface) {
        EXPECT_GT(run.method_writes, 0u) << "the method wrote its registers";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryMethodFamily, ::testing::ValuesIn(MethodCases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct ChipFamily {
    const char* family;
    const char* chip_id;
    uint32_t size_kb;
    bool hub;  // firmware-hub lock registers below the chip
};
void PrintTo(const ChipFamily& c, std::ostream* out) { *out << c.family << " (" << c.chip_id << ")"; }

class EveryCommandFamily : public ::testing::TestWithParam<ChipFamily> {};

TEST_P(EveryCommandFamily, AWholeFlashWritesOnlyTheChipItsLocksAndTheGate) {
    const ChipFamily& c = GetParam();
    Sandbox box;
    const uint32_t size = c.size_kb * 1024;
    const uint32_t base = uint32_t(0x100000000ull - size);
    Allowed allowed;
    allowed.memory.push_back({base, 0x100000000ull});
    // Lock registers: one plane 4 MB below the chip, a second 8 MB below.
    if (c.hub) {
        for (uint32_t plane = 1; plane <= 2; ++plane)
            allowed.memory.push_back({base - plane * 0x400000u, uint64_t(base - plane * 0x400000u) + size});
    }
    std::vector<std::string> words;
    fs::path profile;
    if (size > 1024 * 1024) {
        // Beyond what the 440BX decodes: a board without PCI, the chip placed.
        profile = box.Root() / "machine" / "big.toml";
        fs::create_directories(profile.parent_path());
        WriteFile(profile, std::string("[flash]\nid = \"") + c.chip_id + "\"\ncontents = \"flash.bin\"\n");
        char text[16];
        std::snprintf(text, sizeof text, "%08X", base);
        words = {"-BASE", text};
        allowed.detection_probes = false;
    } else {
        profile = MachineWithChip(box, c.chip_id);
        allowed.config.push_back(South(0x4C));
    }
    // A part whose row is known to leave it half-written (BF04) is written
    // all the same: the chip starts erased, where its write takes.
    words.push_back("--known-risk");
    AuditRun run = FlashAudited(box, profile, size, allowed, words);
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err << run.log;
    EXPECT_NE(run.log.find("Flashing completed successfully"), std::string::npos) << run.log;
    EXPECT_TRUE(run.refused.empty()) << "writes no one named:\n" << Listed(run.refused);
    EXPECT_GT(run.memory_writes, size);
}

INSTANTIATE_TEST_SUITE_P(
    Chips, EveryCommandFamily,
    ::testing::Values(
        ChipFamily{"jedec_sectors", "0120", 128, false}, ChipFamily{"jedec_chip_erase", "DA8C", 256, false},
        ChipFamily{"intel", "8994", 128, false}, ChipFamily{"twelve_volt_pulse", "89B4", 128, false},
        ChipFamily{"twelve_volt_embedded", "0129", 256, false}, ChipFamily{"page_write", "BF01", 128, false},
        ChipFamily{"sharp", "B0C9", 1024, false}, ChipFamily{"intel_hub_locks", "89AD", 512, true},
        ChipFamily{"atmel_register_pairs", "1FE9", 256, true}, ChipFamily{"jedec_hub_locks", "BF1B", 384, true},
        ChipFamily{"winbond_hub_locks", "DA34", 512, true}, ChipFamily{"winbond_blocks", "DA31", 128, false},
        ChipFamily{"macronix_12v", "C211", 128, false}, ChipFamily{"macronix_sectors", "C2F6", 2048, false},
        ChipFamily{"macronix_chip", "C26B", 2048, false}, ChipFamily{"sst28_sector_write", "BF04", 512, false},
        ChipFamily{"sst29_sector_write", "BF13", 512, false}, ChipFamily{"atmel_chip_erase", "1F03", 64, false},
        ChipFamily{"atmel_page_write", "1F35", 128, false}),
    [](const auto& instance) { return std::string(instance.param.family); });

// The auditor itself: a write it was not told of is caught.
TEST(BusAuditor, CatchesWritesOutsideWhatIsNamed) {
    Allowed allowed;
    allowed.memory.push_back(kTopWindow);
    allowed.config.push_back(South(0x4C));
    allowed.indexed.push_back({0x22, 0x23, {0x12}});
    BusAuditor auditor(allowed);
    for (const char* ok : {"MW8 FFFE5555 AA", "MWB FFFE0000 00020000", "OUT32 0CF8 8000384C", "OUT32 0CFC 00040000",
                           "OUT8 0CFE 04", "OUT8 0022 12", "OUT8 0023 01", "OUT8 0070 50", "OUT8 0071 55",
                           "OUT8 0043 B6", "IN8 0080 00", "MR8 000F0000 00"})
        auditor(ok);
    EXPECT_TRUE(auditor.Refused().empty()) << Listed(auditor.Refused());
    for (const char* bad : {"MW8 FFFDFFFF 00", "MWB FFFFF000 00002000", "OUT32 0CF8 80003848", "OUT32 0CFC 00000001",
                            "OUT32 0CF8 8000004C", "OUT8 0CFC 01", "OUT8 0022 13", "OUT8 0023 01", "OUT8 0070 0F",
                            "OUT8 0071 00", "OUT8 0080 01", "OUT16 0CFC 0001"})
        auditor(bad);
    EXPECT_EQ(auditor.Refused().size(), 8u) << Listed(auditor.Refused());
}

}  // namespace
}  // namespace romsmith::e2e
