#pragma once
// Saving, restoring and clearing the CMOS settings: the file format is the
// registers from 14 up to the top register, one byte each, no header.
#include <array>
#include <cstdint>
#include <string>

#include "platform/cmos_ram.h"
#include "platform/file_layer.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

class CmosOperations {
public:
    CmosOperations(ShellContext& shell, CmosRam& cmos) : shell_(shell), cmos_(cmos) {}

    // Reads the registers into the file; false when writing failed (the
    // failure has been shown).
    bool SaveCmosToFile(DosFile& file);
    // Reads the settings from the file, writes and verifies the registers.
    bool RestoreCmosFromFile(DosFile& file);
    // Writes 00h to every settings register and verifies.
    bool ClearCmos();

    // The command-line options, acting as they are read.
    void SaveOption(const std::string& name);
    void RestoreOption(const std::string& name);
    void ClearOption();

    // Set when a command-line CMOS option failed without ending the run, so
    // a CMOS-only run can end with a failing exit code.
    bool AnyFailed() const { return any_failed_; }

private:
    // The CMOS error message on row 22, as the restore and clear show it.
    void ShowCmosError(MessageId message);

    void Finish(const std::string& text);

    ShellContext& shell_;
    CmosRam& cmos_;
    std::array<uint8_t, 242> transfer_buffer_{};
    bool any_failed_ = false;
};

}  // namespace romsmith::shell
