#pragma once
// JEDEC page-write flash with software data protection: Winbond W29C/W29EE,
// SST 28EE/29EE/29LE/29VE and Atmel AT29 parts.
//
// Models: AA 55 A0 opens a protected write; the bytes that follow are
// latched for the page of the first one (bytes of another page are dropped)
// as long as each arrives within the load window of the one before; when
// the window closes the part erases the page and writes it: loaded bytes
// take their value, the others become FFh. During the write cycle every read
// returns DQ7 the complement of the last loaded byte's bit 7 and DQ6
// toggling; writes are ignored. Protection is on from power-up; AA 55 80
// AA 55 20 switches it off, after which any write outside a command sequence
// opens a page load, and the next AA 55 A0 switches it on again. ID mode by
// AA 55 90 and, where the part has it, AA 55 80 AA 55 60 (in which the ID
// cells at 0 and 1 can be programmed); exit F0h or AA 55 F0. Chip erase
// AA 55 80 AA 55 10. Boot-block unlock AA 55 80 AA 55 40, then AAh at 2AAAh;
// while the boot block is locked its pages ignore page loads, and a load
// phase that latched nothing ends with its window, without a write cycle.
// Faults: a never-erasing page is written without its erase (the new bytes
// AND into the old), a never-programming byte is left at FFh.
// Not modelled: the boot-block lockout command itself, hardware data
// protection, the Atmel parts' 5-volt-only erase command sequences.
#include <cstdint>

#include "machine/flash/flash_model.h"
#include "machine/flash/jedec_sequencer.h"
#include "machine/flash/page_buffer.h"

namespace romsmith::machine {

struct JedecPageFlashConfig {
    uint32_t page_size = 128;
    bool six_cycle_id = true;
    uint32_t load_window_us = 150;
    uint32_t write_cycle_us = 5'000;
    uint32_t chip_erase_us = 50'000;
};

class JedecPageFlash final : public FlashModel {
public:
    JedecPageFlash(const FlashChipSetup& setup, const JedecPageFlashConfig& config, std::vector<uint8_t> contents,
                   dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override;
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t { ReadArray, Id, Loading, UnlockArmed, Busy };

    void Dispatch(JedecSequencer::Result r, uint32_t pin, uint8_t value);
    void LoadByte(uint32_t pin, uint8_t value);
    void WritePage();
    void Become(Mode mode) {
        mode_ = mode;
        sequencer_.Clear();
    }

    JedecPageFlashConfig config_;
    JedecSequencer sequencer_;
    PageBuffer page_;
    Mode mode_ = Mode::ReadArray;
    bool protection_ = true;
    bool id_rewritable_ = false;
    bool busy_chip_erase_ = false;
    dos_runtime::VirtualClock::Picoseconds deadline_ = 0;
    // The last cycle of the load phase, latched or not: the window runs from it.
    dos_runtime::VirtualClock::Picoseconds last_load_cycle_ = 0;
};

}  // namespace romsmith::machine
