#pragma once
// Flash with single-cycle commands and internally timed program and erase,
// reporting by data polling and toggle bit: the Macronix MX28F1000/2000
// 12-volt parts and the SST 28SF040 sector-erase part.
//
// Models: commands at any address: FFh or 00h read array, 90h read ID
// (maker at A0 = 0), the program set-up code then address and data, 20h
// erase set-up then D0h at an address in the erase unit, and on parts that
// have it 30h 30h chip erase. While busy every read returns status: DQ7 the
// complement of the data's bit 7 (0 while erasing), DQ6 toggling, DQ5 once a
// failing operation has run past its time limit; a failed part stays busy
// until FFh. Unknown commands return to read array.
// Software data protection (28SF040): the part powers up protected and
// ignores program and erase commands until it sees the seven reads
// 1823h, 1820h, 1822h, 0418h, 041Bh, 0419h, 041Ah in a row; the same reads
// ending in 040Ah protect it again (address bits A0-A12 are compared).
// Not modelled: suspend, the 12-volt parts' Vpp switching (always present).
#include <cstdint>

#include "machine/flash/flash_model.h"

namespace romsmith::machine {

struct SingleCycleFlashConfig {
    uint8_t program_setup = 0x40;
    bool chip_erase = false;
    bool protect_reads = false;
    uint32_t program_us = 20;
    uint32_t erase_us = 500'000;
    uint32_t chip_erase_us = 2'000'000;
};

class SingleCycleFlash final : public FlashModel {
public:
    SingleCycleFlash(const FlashChipSetup& setup, const SingleCycleFlashConfig& config, std::vector<uint8_t> contents,
                     dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override;
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t { ReadArray, ReadId, ProgramSetup, EraseSetup, ChipEraseSetup, Busy };

    void Command(uint8_t value);
    void Start(bool erase, uint32_t start, uint32_t length, uint8_t data, uint32_t time_us);
    void WatchProtectSequence(uint32_t pin);

    SingleCycleFlashConfig config_;
    Mode mode_ = Mode::ReadArray;
    bool protected_;
    uint8_t sequence_pos_ = 0;
    bool busy_erase_ = false;
    bool busy_fails_ = false;
    dos_runtime::VirtualClock::Picoseconds deadline_ = 0;
    uint32_t op_offset_ = 0;
    uint32_t op_length_ = 0;
    uint8_t op_data_ = 0xFF;
};

}  // namespace romsmith::machine
