#pragma once
// JEDEC (AMD-style) byte-program flash: 29F/39SF/49F/49LF/Pm39/AT49 parts.
//
// Models: the unlock cycles (AAh at 5555h, 55h at 2AAAh on the address
// lines the part decodes); ID mode by AA 55 90 and, where the part has it,
// by the six-cycle AA 55 80 AA 55 60 (in which the ID cells at 0 and 1 can be
// programmed again); exit by F0h or AA 55 F0; byte program A0h (and the
// part's own alternative code); sector erase, block erase and chip erase
// (80h set-up, then the erase code); boot-block unlock AA 55 80 AA 55 40
// followed by AAh at 2AAAh. While busy every read returns status: DQ7 the
// complement of the data's bit 7 (0 while erasing), DQ6 toggling, DQ5 set
// once a failing operation has run past its time limit, DQ3 set once an
// erase has started (50 us after the sector-erase command). A failed
// operation stays busy until F0h. A program or erase aimed at a locked
// block is ignored after a short busy time, as protected sectors are.
// Programming ANDs the byte into the cell and fails (DQ5) when the cell
// cannot hold the data.
// Not modelled: erase suspend/resume, the 50 us window for adding sectors
// to one erase, DQ2, CFI, unlock bypass.
#include <cstdint>

#include "machine/flash/flash_model.h"
#include "machine/flash/jedec_sequencer.h"

namespace romsmith::machine {

struct JedecFlashConfig {
    UnlockAddresses unlock;               // where the unlock cycles go, as the part decodes them
    bool six_cycle_id = false;            // answers AA 55 80 AA 55 60
    uint8_t alt_program_command = 0;      // 0: only A0h programs
    uint8_t sector_erase_command = 0x30;  // erases one erase unit; 0: none
    uint8_t block_erase_command = 0;      // erases one block of block_size; 0: none
    uint32_t block_size = 0x10000;
    bool chip_erase = true;
    uint32_t program_us = 15;
    uint32_t sector_erase_us = 25'000;
    uint32_t block_erase_us = 25'000;
    uint32_t chip_erase_us = 100'000;
};

class JedecFlash final : public FlashModel {
public:
    JedecFlash(const FlashChipSetup& setup, const JedecFlashConfig& config, std::vector<uint8_t> contents,
               dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override;
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t { ReadArray, Id, ProgramSetup, UnlockArmed, Busy };
    enum class Job : uint8_t { Program, Erase, ChipErase, Ignored };

    struct Operation {
        Job job = Job::Program;
        dos_runtime::VirtualClock::Picoseconds started = 0;
        dos_runtime::VirtualClock::Picoseconds deadline = 0;  // completion, or DQ5 for a failing one
        bool fails = false;
        bool erasing = false;
        uint32_t offset = 0;
        uint32_t length = 0;
        uint8_t data = 0xFF;
    };

    void Dispatch(JedecSequencer::Result r, uint32_t pin);
    void StartProgram(uint32_t pin, uint8_t data);
    void StartErase(Job job, uint32_t start, uint32_t length, uint32_t time_us);
    uint8_t Status();
    void Become(Mode mode) {
        mode_ = mode;
        if (mode != Mode::Busy) {
            sequencer_.Clear();
        } else if (!op_.fails) {
            SettleDueAt(op_.deadline);
        }
    }

    JedecFlashConfig config_;
    JedecSequencer sequencer_;
    Mode mode_ = Mode::ReadArray;
    bool id_rewritable_ = false;
    Operation op_;
};

}  // namespace romsmith::machine
