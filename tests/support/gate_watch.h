#pragma once
// The chipset's flash write access along a bus trace, on the test board:
// bit 18 of register 4Ch of its PIIX4E (00:07.0), written through CF8h/CFCh.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/traced_run.h"

namespace romsmith::e2e {

class GateWatch {
public:
    static constexpr uint32_t kGateBit = 0x00040000;
    static constexpr uint32_t kFlashWindow = 0xFFF00000;  // the top megabyte, where detection probes too

    void operator()(std::string_view line) {
        const TraceLine t = ParseTraceLine(line);
        if (t.kind == "OUT32" && t.address == 0x0CF8) {
            selected_ = t.value;
        } else if (t.kind.rfind("OUT", 0) == 0 && t.address >= 0x0CFC && t.address <= 0x0CFF &&
                   selected_ == TraceSummary::kGateAddress) {
            // The method writes the register as a doubleword; a narrower
            // write would place the bit elsewhere.
            if (t.kind == "OUT32") {
                const bool open = (t.value & kGateBit) != 0;
                openings += open && !open_ ? 1 : 0;
                open_ = open;
            } else {
                ++narrow_gate_writes;
            }
        } else if ((t.kind == "MW8" || t.kind == "MWB") && t.address >= kFlashWindow) {
            if (!open_ && closed_chip_write.empty()) closed_chip_write = std::string(line);
            chip_writes_open += open_ ? 1 : 0;
        } else if (t.kind == "IN8" && t.address == 0x0060) {
            key_reads_open += open_ ? 1 : 0;
        }
    }
    bool open() const { return open_; }

    std::string closed_chip_write;  // the first chip write with the gate closed
    uint64_t chip_writes_open = 0;
    uint64_t key_reads_open = 0;
    uint64_t narrow_gate_writes = 0;
    int openings = 0;  // times the bit went from clear to set

private:
    uint32_t selected_ = 0;
    bool open_ = false;
};

}  // namespace romsmith::e2e
