#pragma once
// Writing the chip: a contiguous range becomes erase and program calls of
// the chip's routines, block by block or page by page, and is then verified
// in 32 parts with a retry on a mismatch.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flash/flash_engine.h"
#include "platform/file_layer.h"
#include "shell/flash_target.h"
#include "shell/image_checks.h"
#include "shell/safety_net.h"
#include "shell/shell_context.h"
#include "shell/write_gate.h"

namespace romsmith::shell {

// Whether a flash writes the boot block (the chip's top 16 KB) or leaves it.
enum class BootBlock { Without, Including };

class FlashWriter {
public:
    FlashWriter(ShellContext& shell, FlashEngine& engine, FlashTarget& target, SafetyNet& safety, WriteGate& gate,
                PhysAddr transfer_buffer)
        : shell_(shell),
          engine_(engine),
          target_(target),
          safety_(safety),
          gate_(gate),
          transfer_buffer_(transfer_buffer) {}

    void WriteRange(PhysAddr source, uint32_t offset, uint32_t length);
    // WriteRange and verification with the write gate open, then the retry
    // question (the gate closed again on a per-write gate) and log lines; sets
    // LastWriteFailed. First the safety net: when it refuses, nothing is
    // written, LastWriteFailed is kept and the answer is false (in
    // emergency mode the run ends there).
    bool FlashRange(PhysAddr source, uint32_t offset, uint32_t length);
    // Reads file_size bytes of the opened file into FileImage, checks them
    // and flashes them, ending at the chip's last byte. The size is the one
    // the caller checked: a file cut short since then fails to read and
    // nothing is written. Only whole 32 KB pieces are read, so a file whose
    // size is not a multiple of 32768 bytes (unless it is exactly the size
    // of a smaller chip) cannot be flashed.
    struct FileFlash {
        bool flashed = false;  // false: read failure, refusal or the user declined
        std::string refusal;   // non-empty: the image checks refused it (the text shown)
    };
    FileFlash FlashImageFile(DosFile& file, uint32_t file_size, BootBlock boot_block);

private:
    struct Progress {
        uint32_t step = 0;  // program calls per cell; 0: no cells
        uint32_t calls = 0;
        std::string title;
        uint32_t quarters_told = 0;  // transcript lines given: one per quarter of the box
        bool active = false;
    };
    void StartProgress(MessageId title, uint32_t chunks);
    // The transcript's progress line for each quarter the box has reached.
    void TellProgress(std::string_view title, uint32_t cells, uint32_t& quarters_told);
    // A box left behind is full: its missing quarters are told.
    void EndProgress();
    void ProgramChunk(uint32_t offset, PhysAddr source, Progress* progress);
    void EraseBlock(uint32_t offset);
    // Programs one block (or page or sector) whose start lies at
    // block_start, from a merged copy in WorkBuffer.
    void ProgramFromWorkBuffer(uint32_t block_start, uint32_t block_size, Progress* progress);
    void MergeIntoWorkBuffer(uint32_t block_start, uint32_t block_size, PhysAddr source, uint32_t from,
                             uint32_t count);
    void WriteBlocks(PhysAddr source, uint32_t offset, uint32_t length, const std::vector<uint32_t>& ends);
    void WriteChunks(PhysAddr source, uint32_t offset, uint32_t length);
    bool Verify(PhysAddr source, uint32_t offset, uint32_t length);
    // Logs where and how the chip differs from the source after a failed
    // verification.
    void ReportMismatch(PhysAddr source, uint32_t offset, uint32_t length);
    // The image checks; the refusal text shown, or empty when it may be flashed.
    std::string CheckFileImage(const ImageScan& image);

    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    SafetyNet& safety_;
    WriteGate& gate_;
    PhysAddr transfer_buffer_;
    Progress progress_;
};

}  // namespace romsmith::shell
