/*
 * Turns a range of bytes in physical memory into erase and program calls for the chip, compares
 * the result and offers a retry. FlashImageFile checks the size, reads the file into memory, has
 * the contents judged and hands the range to FlashRange, which repeats WriteRange and Verify until
 * they agree or the user stops. WriteRange chooses between WriteBlocks and WriteChunks by the
 * chip's organisation, and both end in ProgramChunk, which also moves the progress box. The
 * transfer buffer, WorkBuffer and progress_ are shared by these steps, so the order in which they
 * are filled and read matters.
 */
#include "shell/flash_writer.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "flash/chip_routines.h"
#include "platform/conversions.h"
#include "platform/progress_box.h"
#include "shell/image_checks.h"
#include "shell/screen_layout.h"
#include "shell/verify_report.h"

namespace romsmith::shell {
namespace {
constexpr uint32_t kCacheDisableBits = 0x60000000;  // CR0.CD and CR0.NW
// Retries an assumed yes (--assume=yes) makes after a failed verification.
constexpr int kAssumedRetries = 3;
}

// The number of program calls per cell is rounded up, so the box never gets more cells than it has
// room for. With 32 cells, 1024 chunks give a step of 32 and a full box, while 100 chunks give
// (100 + 31) / 32 = 4 and only 25 cells. A count of 0 gives step 0, which draws no cells.
void FlashWriter::StartProgress(MessageId title, uint32_t chunks) {
    // This has to precede the assignment below, because the missing quarters of the previous box
    // are told with its own title and counter.
    EndProgress();
    ShowProgressBox(shell_.Screen(), shell_.Message(title));
    progress_ = Progress{(chunks + progress::kCells - 1) / progress::kCells, 0, shell_.Message(title), 0, true};
}

// The counter is passed by reference so that a caller can keep its own, as Verify does. With 32
// cells, 7 cells are still quarter 0 and 8 cells are quarter 1. The loop gives one line per
// quarter even when several are passed at once, and repeated calls within a quarter say nothing.
void FlashWriter::TellProgress(std::string_view title, uint32_t cells, uint32_t& quarters_told) {
    const uint32_t quarters = std::min<uint32_t>(4, cells * 4 / uint32_t(progress::kCells));
    while (quarters_told < quarters) {
        ++quarters_told;
        shell_.Say(std::string(title) + ": " + IntToText(int32_t(quarters_told * 25)) + "%");
    }
}

// A box whose step was rounded up can stop short of its last cell: 25 of 32 cells have told 75%,
// and this adds the 100% line. Clearing the active flag first makes a second call do nothing.
void FlashWriter::EndProgress() {
    if (!progress_.active) return;
    progress_.active = false;
    TellProgress(progress_.title, uint32_t(progress::kCells), progress_.quarters_told);
}

// The chunk is programmed in any case; the progress argument only decides whether the call counts
// towards a cell. A null pointer leaves the counter alone.
void FlashWriter::ProgramChunk(uint32_t offset, PhysAddr source, Progress* progress) {
    RunProgramChunk(engine_, ChipOffset(offset), source);
    if (!progress || progress->step == 0) return;
    if (++progress->calls % progress->step != 0) return;
    Console& screen = shell_.Screen();
    // The cell shows the engine's status at the moment it is drawn, after the last of the calls it
    // stands for.
    screen.SetTextColor(engine_.Status == WriteStatus::NoFailure ? colour::kGreen : colour::kRed);
    screen.Write(std::string(1, progress::kFullCell));
    TellProgress(progress->title, progress->calls / progress->step, progress->quarters_told);
}

void FlashWriter::EraseBlock(uint32_t offset) { RunEraseBlock(engine_, ChipOffset(offset)); }

// Both block_start and from are chip offsets. The range from..from + count must lie inside the
// block, and WorkBuffer must have room for block_size bytes.
void FlashWriter::MergeIntoWorkBuffer(uint32_t block_start, uint32_t block_size, PhysAddr source, uint32_t from,
                                      uint32_t count) {
    // The block's present contents keep the bytes outside the range.
    engine_.Bus.ReadBlock(ChipOffset(block_start), target_.WorkBuffer, block_size);
    // The copy comes second so that the new bytes replace the old ones. Subtracting block_start
    // turns the chip offset into a position in the buffer.
    shell_.hardware.CopyPhys(source, target_.WorkBuffer + (from - block_start), count);
}

// The block size has to be a multiple of the chunk size, since a remainder would not be
// programmed.
void FlashWriter::ProgramFromWorkBuffer(uint32_t block_start, uint32_t block_size, Progress* progress) {
    uint32_t chunk = engine_.Chip.ChunkSize;
    for (uint32_t p = 0; p < block_size / chunk; ++p)
        ProgramChunk(block_start + p * chunk, target_.WorkBuffer + p * chunk, progress);
}

// The vector holds block boundaries in ascending order, from 0 to the chip size, so block k runs
// from ends[k] up to ends[k + 1]. Take boundaries 0, 65536, 98304 and 131072 with offset 81920 and
// length 32768. The first block touched is number 1; it gets 16384 bytes at 81920, and block 2
// gets the other 16384 at 98304. Both are partly covered, so both are merged, erased and
// programmed whole.
void FlashWriter::WriteBlocks(PhysAddr source, uint32_t offset, uint32_t length, const std::vector<uint32_t>& ends) {
    const FlashChip& chip = engine_.Chip;
    uint32_t chunk = chip.ChunkSize;
    uint32_t range_end = offset + length;
    size_t first = 0;
    while (first + 1 < ends.size() && ends[first + 1] <= offset) ++first;
    // Progress is measured in whole blocks, because a partly covered block is programmed
    // completely. In the example above that is 65536 bytes, not 32768.
    uint32_t touched = 0;
    for (size_t k = first; k + 1 < ends.size() && ends[k] < range_end; ++k) touched += ends[k + 1] - ends[k];

    bool merged_before_blanking = false;
    if (chip.Organisation() == ChipOrganisation::WholeChip && chip.ZeroBeforeErase()) {
        // Blanking programs every byte to 00h: what the range does not cover
        // has to be taken from the chip before that.
        if (offset != 0 || length != target_.ChipSize) {
            // The merge has to come before the fill below as well: the source may be the transfer
            // buffer itself, which the fill overwrites with zeros.
            MergeIntoWorkBuffer(0, target_.ChipSize, source, offset, length);
            merged_before_blanking = true;
        }
        StartProgress(MessageId::BlankingInProgress, target_.ChipSize / chunk);
        // One chunk of zeros serves the whole chip, as the loop passes the same source for each
        // offset.
        shell_.hardware.FillPhys(transfer_buffer_, chunk, 0);
        for (uint32_t j = 0; j < target_.ChipSize / chunk; ++j) ProgramChunk(j * chunk, transfer_buffer_, &progress_);
    }

    StartProgress(MessageId::FlashingInProgress, touched / chunk);
    uint32_t done = 0;
    for (size_t k = first; k + 1 < ends.size() && done < length; ++k) {
        uint32_t start = ends[k], end = ends[k + 1], size = end - start;
        // Only the first block can begin before the range does; from the second one on, this
        // equals the block's start.
        uint32_t from = offset + done;
        uint32_t count = std::min(end - from, length - done);
        // A block is partial when the range starts inside it or ends before its end. After
        // blanking, WorkBuffer already holds the merged chip, and a second merge would read back
        // the zeros.
        bool partial = from > start || count < size;
        // The present contents are read before the block is erased.
        if (partial && !merged_before_blanking) MergeIntoWorkBuffer(start, size, source + done, from, count);
        EraseBlock(start);
        if (partial) {
            ProgramFromWorkBuffer(start, size, &progress_);
        } else {
            // A fully covered block skips WorkBuffer and is programmed straight from the source,
            // with done as the position of the block's first byte there.
            for (uint32_t p = 0; p < size / chunk; ++p)
                ProgramChunk(start + p * chunk, source + done + p * chunk, &progress_);
        }
        done += count;
    }
}

// No erase call is made on this path. With chunks of 128 bytes, offset 100 and length 200, the
// loop handles 28 bytes merged into chunk 0, then the full chunk at 128, then 44 bytes merged into
// the chunk at 256.
void FlashWriter::WriteChunks(PhysAddr source, uint32_t offset, uint32_t length) {
    // Pages (and sectors, which the chip erases itself) the range covers
    // completely come straight from the source; a partly covered one is
    // merged with its present contents.
    uint32_t chunk = engine_.Chip.ChunkSize;
    StartProgress(MessageId::FlashingInProgress, length / chunk);
    uint32_t done = 0;
    while (done < length) {
        uint32_t at = offset + done;
        uint32_t start = at - at % chunk;
        // The count stops at the end of the chunk or of the range, whichever is nearer. It is at
        // least 1 while the loop runs, so the loop ends.
        uint32_t count = std::min(start + chunk - at, length - done);
        if (at == start && count == chunk) {
            ProgramChunk(start, source + done, &progress_);
        } else {
            MergeIntoWorkBuffer(start, chunk, source + done, at, count);
            ProgramChunk(start, target_.WorkBuffer, nullptr);
        }
        done += count;
    }
}

// The processor's caches are off for the whole write, so that accesses to the chip reach the bus
// instead of being answered or held back by a cache.
void FlashWriter::WriteRange(PhysAddr source, uint32_t offset, uint32_t length) {
    Machine& machine = shell_.hardware.machine();
    uint32_t cr0 = machine.ReadCr0();
    machine.WriteCr0(cr0 | kCacheDisableBits);
    // Setting the bits does not empty the caches. This writes changed lines back to memory and
    // drops the rest, so that no stale line is used afterwards.
    machine.WriteBackAndInvalidateCaches();

    const FlashChip& chip = engine_.Chip;
    switch (chip.Organisation()) {
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite: WriteChunks(source, offset, length); break;
        // The whole chip counts as one block, so a range shorter than the chip is a partial one
        // and goes through WorkBuffer.
        case ChipOrganisation::WholeChip: WriteBlocks(source, offset, length, {0, target_.ChipSize}); break;
        case ChipOrganisation::Sectored: WriteBlocks(source, offset, length, LayoutBlockEnds(chip)); break;
    }
    EndProgress();
    // The saved value is put back instead of clearing the two bits, so caches that were already
    // off stay off.
    machine.WriteCr0(cr0);
}

// The box is scaled to the chip and not to the range. On a 131072-byte chip a part is 4096 bytes,
// so a 65536-byte range compares 16 parts and leaves the other 16 cells empty. All parts are
// compared even after one has differed, which gives the count in the message.
bool FlashWriter::Verify(PhysAddr source, uint32_t offset, uint32_t length) {
    StartProgress(MessageId::VerifyingData, 0);
    // The cells and quarters are handled here with a local counter, so a later EndProgress must
    // not tell them a second time.
    progress_.active = false;
    uint32_t compared = 0, differing = 0, quarters_told = 0;
    uint32_t part = target_.ChipSize / progress::kCells;
    Console& screen = shell_.Screen();
    for (uint32_t i = 0; i < uint32_t(progress::kCells); ++i) {
        if (part == 0 || i * part >= length) {
            screen.Write(std::string(1, progress::kEmptyCell));
        } else {
            uint32_t count = std::min(part, length - i * part);
            bool equal = engine_.Bus.CompareBlock(ChipOffset(offset + i * part), source + i * part, count);
            ++compared;
            if (!equal) ++differing;
            screen.Write(std::string(1, equal ? progress::kFullCell : progress::kFailedCell));
        }
        TellProgress(progress_.title, i + 1, quarters_told);
    }
    if (differing == 0)
        shell_.Say("Verification passed");
    else
        shell_.Say("Verification failed: " + IntToText(int32_t(differing)) + " of " + IntToText(int32_t(compared)) +
                   " parts differ");
    return differing == 0;
}

void FlashWriter::ReportMismatch(PhysAddr source, uint32_t offset, uint32_t length) {
    Machine& machine = shell_.hardware.machine();
    std::vector<uint8_t> expected(length), found(length);
    // The source is read before the chip, because the chip reads below go through the transfer
    // buffer and would overwrite a source that lies there.
    machine.ReadBlock(source, expected);
    // The chip is read through its route, a transfer buffer at a time.
    for (uint32_t done = 0; done < length; done += kTransferBufferSize) {
        uint32_t count = std::min(kTransferBufferSize, length - done);
        engine_.Bus.ReadBlock(ChipOffset(offset + done), transfer_buffer_, count);
        machine.ReadBlock(transfer_buffer_, std::span<uint8_t>(found.data() + done, count));
    }
    // A boot block is written from the transfer buffer: a retry needs it back.
    if (source == transfer_buffer_) machine.WriteBlock(transfer_buffer_, expected);
    std::optional<uint32_t> base;
    if (engine_.Bus.ChipPlaced()) base = engine_.Bus.ChipBase().value;
    for (const std::string& line :
         VerifyReport(expected, found, offset, base, EraseBlockEnds(engine_.Chip, target_.ChipSize)))
        shell_.Report(line);
}

// A true answer means that a write was tried, not that it succeeded; callers learn the outcome
// from LastWriteFailed.
bool FlashWriter::FlashRange(PhysAddr source, uint32_t offset, uint32_t length) {
    // The archive is the first step of the write: a break waits for it too.
    BreakControl::Guard hold_breaks(shell_.breaks);
    if (!safety_.BeforeWrite()) {
        if (shell_.settings.EmergencyMode) shell_.output.ShowFatal(SafetyNet::kNotArchived);
        shell_.ShowStatus(SafetyNet::kNotArchived);
        return false;
    }
    Console& screen = shell_.Screen();
    int retries = 0;
    for (;;) {
        {
            // The inner braces end this range before the retry question is put, so the wait for an
            // answer lies outside it. Each retry opens a new one.
            WriteGate::Range open(gate_);
            WriteRange(source, offset, length);
            shell_.LogLine("Flashing " + IntToText(int32_t(length)) + "b long BIOS image to " +
                           IntToText(int32_t(offset)));
            target_.LastWriteFailed = !Verify(source, offset, length);
            if (target_.LastWriteFailed) ReportMismatch(source, offset, length);
        }
        if (!target_.LastWriteFailed) break;
        screen.SetTextColor(colour::kLightRed);
        screen.MoveTo(layout::kWideQuestion);
        bool emergency = shell_.settings.EmergencyMode;
        if (emergency)
            shell_.speaker.SpeakerOn(1000);
        else
            screen.Write("\a");
        screen.Write(shell_.Message(MessageId::VerifyErrorRetry));
        char answer = shell_.AskToRepeat(retries++, kAssumedRetries);
        if (emergency) shell_.speaker.SpeakerOff();
        shell_.ClearRowFrom(layout::kQuestion);
        // Any answer but the yes key leaves the loop with LastWriteFailed still set, which selects
        // the failure messages below.
        if (answer != shell_.settings.YesKey) break;
    }
    if (!target_.LastWriteFailed) {
        for (uint16_t frequency : std::initializer_list<uint16_t>{500, 1000, 1500}) shell_.speaker.Beep(frequency, 100);
        shell_.Report("Flashing completed successfully");
    }
    ClearProgressArea(screen);
    if (target_.LastWriteFailed) shell_.Report("Flashing failed");
    safety_.ReportDryRun(!target_.LastWriteFailed);
    hold_breaks.Release();
    return true;
}

// The PCI card option wins when both options are set. The log gets the full reason and the status
// row the short name of the check; with --accept-image the refusal is only logged and the empty
// answer lets the flash go on.
std::string FlashWriter::CheckFileImage(const ImageScan& image) {
    const Settings& settings = shell_.settings;
    ImageTarget kind = settings.OptPciRom   ? ImageTarget::PciCardRom
                       : settings.OptCtFlash ? ImageTarget::CtFlasher
                                             : ImageTarget::SystemRom;
    std::optional<ImageRefusal> refusal = image.Result(kind);
    if (!refusal) return {};
    if (shell_.safety.accept_image) {
        shell_.Report("Image accepted with --accept-image although " + refusal->reason);
        return {};
    }
    shell_.Report("Image refused: " + refusal->reason + "; --accept-image flashes it anyway");
    return "Image refused (" + refusal->check + "); --accept-image flashes it";
}

// The order keeps the chip untouched until the whole file has been read and judged. An empty
// FileFlash stands for a size, read or user refusal; only the content checks fill in the refusal
// text.
FlashWriter::FileFlash FlashWriter::FlashImageFile(DosFile& file, uint32_t file_size, BootBlock boot_block) {
    const bool including_boot_block = boot_block == BootBlock::Including;
    shell_.LogLine(including_boot_block ? "Flashing BIOS including BootBlock" : "Flashing BIOS without BootBlock");
    if (file_size > target_.ChipSize) {
        // An image larger than the chip cannot be placed: nothing is written.
        shell_.ShowStatus(shell_.Message(MessageId::FileSizeMismatch));
        return {};
    }
    // The file is read in whole 32 KB pieces: a shorter last piece is a
    // read error, so a file of another size never reaches the chip, short of
    // the whole image of a chip smaller than one piece.
    if (file_size % kTransferBufferSize != 0 && file_size != target_.ChipSize) {
        shell_.Report("Image file of " + IntToText(int32_t(file_size)) +
                      "b refused: its size is not a multiple of 32768 bytes");
        shell_.ShowStatus(shell_.Message(MessageId::UnableToReadFile));
        return {};
    }
    // The pieces go to extended memory, where the write takes them from;
    // the checks see each piece on its way.
    ImageScan image;
    std::vector<uint8_t> buffer(std::min(kTransferBufferSize, file_size));
    for (uint32_t position = 0; position < file_size; position += kTransferBufferSize) {
        uint32_t count = std::min(kTransferBufferSize, file_size - position);
        std::span<uint8_t> piece(buffer.data(), count);
        TransferResult read = shell_.files.Read(file, piece);
        if (read.error != kDosOk) {
            shell_.ReportIoError();
            shell_.ShowStatus(shell_.Message(MessageId::UnableToReadFile));
            return {};
        }
        image.Add(piece);
        shell_.hardware.machine().WriteBlock(transfer_buffer_, piece);
        shell_.hardware.CopyPhys(transfer_buffer_, target_.FileImage + position, count);
    }
    std::string refusal = CheckFileImage(image);
    if (!refusal.empty()) {
        shell_.ShowStatus(refusal);
        return {false, refusal};
    }
    if (shell_.settings.EmergencyMode) {
        shell_.hardware.DelayMilliseconds(1000);
        shell_.speaker.Beep(1000, 500);
    }
    // The image is aligned to the chip's end: a 131072-byte file on a 262144-byte chip starts at
    // offset 131072.
    uint32_t offset = target_.ChipSize - file_size;
    if (including_boot_block) {
        return {FlashRange(target_.FileImage, offset, file_size), {}};
    }
    uint32_t boot_block_start = target_.ChipSize - kBootBlockSize;
    // Leaving out the last 8192 bytes shortens the range but keeps its start, so 131072 bytes
    // become 122880. The comparison keeps the unsigned subtraction from wrapping for a file of
    // 8192 bytes or less.
    uint32_t without = file_size > kBootBlockSize ? file_size - kBootBlockSize : 0;
    if (engine_.Bus.CompareBlock(ChipOffset(boot_block_start), target_.FileImage + boot_block_start,
                                 kBootBlockSize)) {
        return {FlashRange(target_.FileImage, offset, without), {}};
    }
    Console& screen = shell_.Screen();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kWideQuestion);
    screen.Write(shell_.Message(MessageId::BootBlockMismatchProceed));
    char proceed = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    // Declining here gives up the flash. The second question only chooses the length, and any
    // answer but yes leaves the boot block out.
    if (proceed != shell_.settings.YesKey) {
        shell_.ClearRowFrom(layout::kWideMessageArea);
        return {};
    }
    screen.MoveTo(layout::kWideQuestion);
    screen.Write(shell_.Message(MessageId::BootBlockMismatchFlashIncluding));
    char including = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    return {FlashRange(target_.FileImage, offset, including == shell_.settings.YesKey ? file_size : without), {}};
}

}  // namespace romsmith::shell
