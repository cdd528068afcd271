#pragma once
// The 12-volt 28F256/512/010/020 generation (Intel, AMD, Catalyst, ISSI, ST)
// and AMD's 28F...A parts with embedded algorithms.
//
// Models: single-cycle commands at any address, taken with Vpp at 12 V:
// 00h or FFh read array, 80h/90h read ID (maker at A0 = 0), 40h program
// set-up then address and data, which starts a program pulse that lasts until
// the next write; C0h ends the pulse and reads the programmed byte back for
// verify; 20h 20h starts an erase pulse over the whole chip that lasts until
// the next write; A0h at an address ends the pulse and reads that byte for
// erase verify. The host times the pulses: a byte needs one to three 10 us
// program pulses and a byte two to seven 10 ms erase pulses, depending on
// the cell; a shorter total leaves it partly programmed or still
// programmed. Unknown commands return to read array.
// The embedded parts add 10h/50h program set-up (the part pulses and
// verifies by itself) and 30h 30h chip erase (pre-programming included);
// while they run, reads return data polling: DQ7 the complement of the
// data's bit 7 (0 while erasing) and DQ5 once a failing operation has run
// past its time limit; a failed part stays busy until FFh.
// Not modelled: over-erase of cells that were not programmed to 00h before
// erasing, the A9 high-voltage ID read.
#include <cstdint>

#include "machine/flash/flash_model.h"

namespace romsmith::machine {

struct TwelveVoltFlashConfig {
    bool embedded = false;
    uint32_t program_us = 14;            // embedded program
    uint32_t chip_erase_us = 1'500'000;  // embedded erase
};

class TwelveVoltFlash final : public FlashModel {
public:
    TwelveVoltFlash(const FlashChipSetup& setup, const TwelveVoltFlashConfig& config, std::vector<uint8_t> contents,
                    dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override;
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t {
        ReadArray,
        ReadId,
        ProgramSetup,
        ProgramPulse,
        ProgramVerify,
        EraseSetup,
        ErasePulse,
        EraseVerify,
        EmbeddedProgramSetup,
        EmbeddedEraseSetup,
        Busy,
    };

    static constexpr uint32_t kProgramPulseUs = 10;
    static constexpr uint32_t kErasePulseUs = 10'000;

    void EndPulse();
    void ApplyProgramTime(dos_runtime::VirtualClock::Picoseconds pulse);
    void ApplyEraseTime(dos_runtime::VirtualClock::Picoseconds pulse);
    void Command(uint32_t pin, uint8_t value);
    void StartEmbedded(bool erase, uint32_t offset, uint8_t data);
    static uint32_t CellVariation(uint32_t offset);

    TwelveVoltFlashConfig config_;
    Mode mode_ = Mode::ReadArray;
    dos_runtime::VirtualClock::Picoseconds pulse_start_ = 0;
    uint32_t address_ = 0;  // the byte being programmed or verified
    uint8_t data_ = 0xFF;
    uint8_t target_start_ = 0xFF;  // the cell when its programming began
    uint32_t programmed_address_ = UINT32_MAX;
    dos_runtime::VirtualClock::Picoseconds program_time_ = 0;  // pulse time given to programmed_address_
    dos_runtime::VirtualClock::Picoseconds erase_time_ = 0;    // erase pulse time since the last program
    // Embedded operation.
    bool busy_erase_ = false;
    bool busy_fails_ = false;
    dos_runtime::VirtualClock::Picoseconds deadline_ = 0;
};

}  // namespace romsmith::machine
