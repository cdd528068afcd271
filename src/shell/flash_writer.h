#pragma once
// Flashing the chip from the screen: the safety net first, then the range
// written and verified by the flash layer while the progress box shows it,
// with a retry on a mismatch; and the image file's reading and checks.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "flash/flash_engine.h"
#include "flash/write_range.h"
#include "platform/file_layer.h"
#include "platform/result.h"
#include "shell/flash_target.h"
#include "shell/image_checks.h"
#include "shell/image_identity.h"
#include "shell/safety_net.h"
#include "shell/shell_context.h"
#include "shell/write_gate.h"

namespace romsmith::shell {

// How far the write under way has come, for a break that arrives in it.
struct WriteStep {
    std::string_view what;           // "erasing", "programming", ...; empty: none under way
    std::optional<uint32_t> offset;  // the chip offset it has reached
};

// Whether a flash writes the boot block (the chip's top 16 KB) or leaves it.
enum class BootBlock { Without, Including };

class FlashWriter {
public:
    // running_board tells what the board says of itself (its BIOS ID, its
    // DMI), for the image identity check.
    FlashWriter(ShellContext& shell, FlashEngine& engine, FlashTarget& target, SafetyNet& safety, WriteGate& gate,
                PhysAddr transfer_buffer, std::function<RunningBoard()> running_board)
        : shell_(shell),
          engine_(engine),
          target_(target),
          safety_(safety),
          gate_(gate),
          transfer_buffer_(transfer_buffer),
          running_board_(std::move(running_board)) {}

    // The range written and verified with the write gate open, then the retry
    // question (the gate closed again on a per-write gate) and log lines; sets
    // LastWriteFailed. First the safety net: when it refuses, nothing is
    // written, LastWriteFailed is kept and the answer is false (in
    // emergency mode the run ends there). The image is what the flash
    // journal names.
    bool FlashRange(PhysAddr source, uint32_t offset, uint32_t length, const FlashedImage& image);
    // Reads file_size bytes of the opened file into FileImage, checks them
    // and flashes them, ending at the chip's last byte. The size is the one
    // the caller checked: a file cut short since then fails to read and
    // nothing is written. Only whole 32 KB pieces are read, so a file whose
    // size is not a multiple of 32768 bytes (unless it is exactly the size
    // of a smaller chip) cannot be flashed. Whether it was flashed (false:
    // a read failure or the user declined); the error is the image checks'
    // or the image identity's refusal, the text shown. The file is read
    // once; read again only to compare, a change while it was read refuses
    // it and a change before the verification is said (the verification is
    // against the bytes read).
    Result<bool> FlashImageFile(DosFile& file, uint32_t file_size, BootBlock boot_block);
    // Reads the file as FlashImageFile does and compares it with the chip's
    // top file_size bytes as the backup read found them, in the parts and
    // with the detail of a flash's verification; nothing is written and the
    // image checks do not apply. Whether the chip holds it; the error: the
    // file could not be read.
    Result<bool> CompareImageFile(DosFile& file, uint32_t file_size);

private:
    void SayWhatTheWriteLeaves(uint32_t offset, uint32_t length);
    // The range's units, those the chip already holds marked unchanged
    // (all written under --all-blocks).
    WritePlan PlanAgainstChip(PhysAddr source, uint32_t offset, uint32_t length);
    // The transcript's line of how many units the plan writes.
    void TellPlan(const WritePlan& plan);
    // One attempt with the gate open: the plan written, logged and the whole
    // range verified, a mismatch reported. True when it verified.
    bool WriteAndVerify(const WritePlan& plan, PhysAddr source);
    // "Verification passed", or how many parts differ.
    void SayVerification(const VerifyOutcome& verified);
    // Logs where and how the chip differs from the source after a failed
    // verification.
    void ReportMismatch(PhysAddr source, uint32_t offset, uint32_t length);
    // Logs and says how the bytes found at the chip offset differ from
    // those expected.
    void ReportDifferences(std::span<const uint8_t> expected, std::span<const uint8_t> found, uint32_t offset);
    // A chip whose program row is known to leave it half-written is refused
    // before anything is archived or erased, unless --known-risk; the error
    // is the text shown.
    Result<void> CheckKnownRisk();
    // Where they first differ and by how many bytes, for the run's result.
    void NoteDifferences(std::span<const uint8_t> expected, std::span<const uint8_t> found, uint32_t offset,
                         std::optional<uint32_t> base);
    // The range stopped at its first command, where no chip answered: said
    // with the chip's base; a batch run ends there (exit code 1).
    void ReportNoChip();
    bool WindowReadsOneValue();
    // The image checks; the error is the refusal text shown.
    Result<void> CheckFileImage(const ImageScan& image);
    // A mainboard image against the board it is to be written on (the chip
    // as read at the start, the BIOS ID the program read, the DMI): true to
    // go on, false when the user said no to another board's image in the
    // menus; the error is the batch refusal, the text shown.
    Result<bool> CheckImageIdentity(uint32_t file_size);
    // The file's pieces into the file image, the checks fed on the way;
    // false (shown) when its size is refused or it fails to read.
    bool LoadImage(DosFile& file, uint32_t file_size, ImageScan& image);
    // Whether the image came from the command line (-E, --verify): a refusal
    // of it ends the run.
    bool RunEndsOnRefusal() const;
    // An image refused by a check: in the menus the reason goes to the log
    // and the transcript and the message to row 20; a run that the refusal
    // ends shows the message with the reason beside it, once each.
    Error RefuseImage(const std::string& message, const std::string& reason);
    // The file could not be read as an image, as RefuseImage shows it; an
    // empty reason is the file layer's (its DOS error or notice). False.
    bool RefuseRead(const DosFile& file, MessageId message, const std::string& reason);
    // Whether the file name now holds other bytes than the size bytes of the
    // file image: the image is read once, and read again only to tell
    // whether the file changed since (rewritten in place or replaced). A
    // name that no longer opens changed nothing: the open file kept its
    // bytes.
    bool FileChanged(const std::string& name, uint32_t size);
    // Before a verification: a change of the image file since it was read is
    // said on row 20, in the transcript and the log, once; the verification
    // goes on against the bytes read.
    void TellIfImageChanged();
    bool FlashKeepingBootBlock(uint32_t offset, uint32_t file_size, const FlashedImage& image);

    // Where a break that arrives now finds the flash: before its write, in
    // it, after it; empty at a question, which says the break itself.
    std::string BreakPlace() const;

    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    SafetyNet& safety_;
    WriteGate& gate_;
    PhysAddr transfer_buffer_;
    std::function<RunningBoard()> running_board_;
    WriteStep step_;
    VerifyDetail last_verify_;  // of the last verification, for the run's result
    std::string_view stage_;    // outside a write: where the flash is
    // The image file a flash takes its bytes from, while FlashImageFile runs.
    struct ImageSource {
        std::string name;
        uint32_t size = 0;
        bool change_told = false;
    };
    std::optional<ImageSource> image_source_;
};

}  // namespace romsmith::shell
