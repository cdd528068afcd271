#pragma once
// The CMOS RAM of the real-time clock: registers 0-127 through the index
// port 70h and the data port 71h, and on a 256-byte part registers 128-255
// through 72h/73h. A 64-byte part decodes only 6 index bits, so register
// 40h+n is register n. Bit 7 of port 70h is the NMI mask, not part of the
// index. Registers listed as read-only keep their value when written.
// The clock registers (0-13) are kept as plain cells: the program never
// touches them, and a clock that ticks would make the saved state differ
// from run to run.
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "dos_runtime/isa_device.h"
#include "machine/persistent_device.h"
#include "machine/state_file.h"

namespace romsmith::machine {

class CmosRtc final : public dos_runtime::IsaDevice, public PersistentDevice {
public:
    // contents holds size bytes (64, 128 or 256), as the file at path holds
    // them when it was loaded from there; an empty path saves nowhere.
    CmosRtc(uint16_t size, std::vector<uint8_t> contents, const std::vector<uint8_t>& read_only,
            std::filesystem::path path);

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;
    void AddChanges(StateChanges& changes) override;

    uint16_t Size() const { return uint16_t(cells_.size()); }
    const std::vector<uint8_t>& Contents() const { return cells_; }
    bool NmiMasked() const { return nmi_masked_; }

private:
    uint8_t LowerRegister(uint8_t index) const;

    std::vector<uint8_t> cells_;
    std::bitset<256> read_only_;
    std::filesystem::path path_;
    SavedState<std::vector<uint8_t>> saved_;
    uint8_t lower_index_ = 0;
    uint8_t upper_index_ = 0x80;
    bool nmi_masked_ = false;
};

}  // namespace romsmith::machine
