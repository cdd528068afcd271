#pragma once
// What the shell keeps about the chip beside the flash engine's record: the
// image size, the three image buffers and the result of the last
// verification.
#include <cstdint>

#include "platform/addresses.h"

namespace romsmith::shell {

constexpr uint32_t kBootBlockSize = 8192;
constexpr uint32_t kTransferBufferSize = 32768;

struct FlashTarget {
    uint32_t ChipSize = 0;
    PhysAddr BackupImage, FileImage, WorkBuffer;
    uint32_t WorkSize = 0;
    bool LastWriteFailed = false;
};

}  // namespace romsmith::shell
