#pragma once
// Macronix page-program flash with a status register: MX29F1610A,
// MX29L1611(G), MX29L3211 and MX29F1615.
//
// Models: JEDEC unlock cycles (A0-A14); AA 55 A0 then up to one page of
// bytes, each within the load window of the one before; the page is
// programmed (each byte ANDed into its cell) once the window closes. Sector
// erase AA 55 80 AA 55 30 at an address in the sector, chip erase
// AA 55 80 AA 55 10. After any of these the part answers every read with its
// status register until F0h (or AA 55 F0): bit 7 ready, bit 5 erase failed,
// bit 4 program failed. AA 55 70 reads status, AA 55 50 clears the error
// bits, AA 55 90 reads the ID. Locked or boot-block-locked areas refuse with
// the error bit.
// Not modelled: suspend/resume, sector protection commands, the 16-bit bus.
#include <cstdint>

#include "machine/flash/flash_model.h"
#include "machine/flash/jedec_sequencer.h"
#include "machine/flash/page_buffer.h"

namespace romsmith::machine {

struct MacronixPageFlashConfig {
    uint32_t page_size = 128;
    uint32_t load_window_us = 100;
    uint32_t page_program_us = 2'000;
    uint32_t sector_erase_us = 700'000;
    uint32_t chip_erase_us = 5'000'000;
};

class MacronixPageFlash final : public FlashModel {
public:
    MacronixPageFlash(const FlashChipSetup& setup, const MacronixPageFlashConfig& config, std::vector<uint8_t> contents,
                      dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override { return mode_ == Mode::ReadArray; }
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t { ReadArray, Id, Status, Loading, Busy };
    enum class Job : uint8_t { Page, Erase };

    static constexpr uint8_t kReady = 0x80;
    static constexpr uint8_t kEraseFailed = 0x20;
    static constexpr uint8_t kProgramFailed = 0x10;

    void Dispatch(JedecSequencer::Result r, uint32_t pin);
    void StartErase(uint32_t start, uint32_t length, uint32_t time_us);
    void Become(Mode mode) {
        mode_ = mode;
        sequencer_.Clear();
    }

    MacronixPageFlashConfig config_;
    JedecSequencer sequencer_;
    PageBuffer page_;
    Mode mode_ = Mode::ReadArray;
    uint8_t status_ = 0;
    Job job_ = Job::Page;
    dos_runtime::VirtualClock::Picoseconds deadline_ = 0;
    uint32_t erase_start_ = 0;
    uint32_t erase_length_ = 0;
};

}  // namespace romsmith::machine
