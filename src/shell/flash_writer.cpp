#include "shell/flash_writer.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "flash/known_disagreements.h"
#include "flash/write_range.h"
#include "platform/conversions.h"
#include "platform/cp437.h"
#include "shell/image_checks.h"
#include "shell/screen_layout.h"
#include "shell/verify_report.h"
#include "ui/progress_box.h"

namespace romsmith::shell {
namespace {
// Retries an assumed yes (--assume=yes) makes after a failed verification.
constexpr int kAssumedRetries = 3;
// Blanking's 00h chunk lies at the transfer buffer's end, away from a boot
// block the write takes from the buffer's start.
constexpr uint32_t kZeroChunkPlace = kTransferBufferSize - kMaxChunkSize;

static_assert(uint32_t(progress::kCells) == kVerifyParts, "the box has one cell per verified part");

MessageId TitleOf(WritePhase phase) {
    switch (phase) {
        case WritePhase::Blanking: return MessageId::BlankingInProgress;
        case WritePhase::Writing: return MessageId::FlashingInProgress;
        case WritePhase::Verifying: return MessageId::VerifyingData;
    }
    return MessageId::FlashingInProgress;
}

// A write on the progress box: a cell for every box's share of program
// calls, green when the cell's last call reported no failure and red
// otherwise; a cell for each part of the verification. The transcript gets
// a line for each quarter of a box.
class ProgressCells final : public WriteObserver {
public:
    ProgressCells(ShellContext& shell, const WritePlan& plan, WriteStep& step)
        : shell_(shell), plan_(plan), step_(step) {}

    void PhaseStarted(WritePhase phase, uint32_t steps) override {
        End();
        NoticeBreak();
        blanking_ = phase == WritePhase::Blanking;
        if (phase == WritePhase::Writing)
            EnterUnit(0);
        else
            step_ = {blanking_ ? "blanking" : "verifying", std::nullopt};
        title_ = shell_.Message(TitleOf(phase));
        ShowProgressBox(shell_.Screen(), title_);
        calls_per_cell_ = (steps + progress::kCells - 1) / progress::kCells;
        calls_ = cells_ = quarters_told_ = 0;
        // A verification fills its own cells: nothing is left to tell.
        writing_ = phase != WritePhase::Verifying;
    }
    void Erased(ChipOffset unit_start, WriteStatus) override {
        NoticeBreak();
        step_ = {"programming", unit_start.value};
    }
    void Programmed(ChipOffset chunk_start, WriteStatus status) override {
        step_.offset = chunk_start.value;
        NoticeBreak();
        if (!blanking_ && unit_ < plan_.units.size() &&
            chunk_start.value + plan_.chunk >= plan_.units[unit_].start + plan_.units[unit_].size)
            EnterUnit(unit_ + 1);
        Advance(1, status);
    }
    // An unchanged unit is done: its cells fill as if it were written.
    void Skipped(ChipOffset, uint32_t program_calls) override {
        NoticeBreak();
        EnterUnit(unit_ + 1);
        Advance(program_calls, WriteStatus::NoFailure);
    }
    // A break ends a range that has failed at its next unit: the write is
    // lost anyway, and a chip failing every unit would hold the run for
    // each unit's whole poll budget.
    bool StopAfterFailure() override {
        NoticeBreak();
        return shell_.breaks.Pending();
    }
    void PartVerified(PartCheck check) override {
        const char cell = check == PartCheck::OutsideRange ? progress::kEmptyCell
                          : check == PartCheck::Equal      ? progress::kFullCell
                                                           : progress::kFailedCell;
        shell_.Screen().Write(std::string(1, cell));
        Tell(++cells_);
    }
    // A write's box left behind is full: its missing quarters are told.
    void End() {
        if (!writing_) return;
        writing_ = false;
        Tell(uint32_t(progress::kCells));
    }

private:
    // A break is taken after each step, before the place moves on, so it is
    // told with the step it arrived in.
    void NoticeBreak() { shell_.keyboard.CheckCtrlBreak(); }
    // The unit the write works on next: erased first when the plan erases it.
    void EnterUnit(size_t index) {
        unit_ = index;
        if (index >= plan_.units.size()) return;
        const WriteUnit& unit = plan_.units[index];
        step_ = {unit.erase && !unit.unchanged ? "erasing" : "programming", unit.start};
    }

    void Advance(uint32_t calls, WriteStatus status) {
        if (calls_per_cell_ == 0) return;
        Console& screen = shell_.Screen();
        for (uint32_t k = 0; k < calls; ++k) {
            if (++calls_ % calls_per_cell_ != 0) continue;
            screen.SetTextColor(status == WriteStatus::NoFailure ? colour::kGreen : colour::kRed);
            screen.Write(std::string(1, progress::kFullCell));
            Tell(calls_ / calls_per_cell_);
        }
    }

    // The transcript's line for each quarter the box has reached.
    void Tell(uint32_t cells) {
        const uint32_t quarters = std::min<uint32_t>(4, cells * 4 / uint32_t(progress::kCells));
        while (quarters_told_ < quarters) {
            ++quarters_told_;
            shell_.Say(title_ + ": " + IntToText(int32_t(quarters_told_ * 25)) + "%");
        }
    }

    ShellContext& shell_;
    const WritePlan& plan_;
    WriteStep& step_;
    size_t unit_ = 0;
    bool blanking_ = false;
    std::string title_;
    uint32_t calls_per_cell_ = 0;
    uint32_t calls_ = 0;
    uint32_t cells_ = 0;
    uint32_t quarters_told_ = 0;
    bool writing_ = false;
};

}  // namespace

WritePlan FlashWriter::PlanAgainstChip(PhysAddr source, uint32_t offset, uint32_t length) {
    WritePlan plan = PlanWrite(engine_.Chip, target_.ChipSize, offset, length);
    if (!shell_.safety.all_blocks) MarkUnchangedUnits(engine_, plan, source);
    return plan;
}

// Kept for the summary and the run's result too: at a terminal the
// transcript is not shown, and how much a flash wrote is part of its outcome.
void FlashWriter::TellPlan(const WritePlan& plan) {
    const std::string noun = UnitNoun(engine_.Chip);
    const std::string changed = IntToText(int32_t(plan.ChangedUnits()));
    if (noun == "chip")
        shell_.SayOutcome("The chip erases only as a whole: all of it is written");
    else if (shell_.safety.all_blocks)
        shell_.SayOutcome("All " + IntToText(int32_t(plan.units.size())) + " " + noun + " written (--all-blocks)");
    else
        shell_.SayOutcome(changed + " of " + IntToText(int32_t(plan.units.size())) + " " + noun + " changed");
}

bool FlashWriter::WriteAndVerify(const WritePlan& plan, PhysAddr source) {
    const uint32_t offset = plan.offset, length = plan.length;
    ProgressCells progress(shell_, plan, step_);
    WriteRange(engine_, plan, source, {target_.WorkBuffer, transfer_buffer_ + kZeroChunkPlace}, progress);
    progress.End();
    if (engine_.Status == WriteStatus::NoChip) return false;
    shell_.LogLine("Flashing " + IntToText(int32_t(length)) + "b long BIOS image to " + IntToText(int32_t(offset)));
    TellIfImageChanged();
    const VerifyOutcome verified = VerifyRange(engine_, source, offset, length, target_.ChipSize, progress);
    step_ = {};
    SayVerification(verified);
    if (!verified.Passed()) ReportMismatch(source, offset, length);
    return verified.Passed();
}

void FlashWriter::SayVerification(const VerifyOutcome& verified) {
    last_verify_ = VerifyDetail{};
    last_verify_.compared = verified.compared;
    last_verify_.differing = verified.differing;
    if (verified.Passed()) {
        shell_.SayOutcome("Verification passed");
        shell_.output.NoteVerify(last_verify_);
        return;
    }
    shell_.SayOutcome("Verification failed: " + IntToText(int32_t(verified.differing)) + " of " +
                      IntToText(int32_t(verified.compared)) + " parts differ");
    shell_.output.NoteVerify(last_verify_);
}

void FlashWriter::ReportMismatch(PhysAddr source, uint32_t offset, uint32_t length) {
    Machine& machine = shell_.hardware.machine();
    std::vector<uint8_t> expected(length), found(length);
    machine.ReadBlock(source, expected);
    // The chip is read through its route, a transfer buffer at a time.
    for (uint32_t done = 0; done < length; done += kTransferBufferSize) {
        uint32_t count = std::min(kTransferBufferSize, length - done);
        engine_.Bus.ReadBlock(ChipOffset(offset + done), transfer_buffer_, count);
        machine.ReadBlock(transfer_buffer_, std::span<uint8_t>(found.data() + done, count));
    }
    // A boot block is written from the transfer buffer: a retry needs it back.
    if (source == transfer_buffer_) machine.WriteBlock(transfer_buffer_, expected);
    ReportDifferences(expected, found, offset);
}

void FlashWriter::ReportDifferences(std::span<const uint8_t> expected, std::span<const uint8_t> found,
                                    uint32_t offset) {
    std::optional<uint32_t> base;
    if (engine_.Bus.ChipPlaced()) base = engine_.Bus.ChipBase().value;
    NoteDifferences(expected, found, offset, base);
    for (const std::string& line :
         VerifyReport(expected, found, offset, base, EraseBlockEnds(engine_.Chip, target_.ChipSize)))
        shell_.Report(line);
}

// Where the last verification first differs and by how many bytes, for
// the run's result, beside the counts of parts its outcome line says.
void FlashWriter::NoteDifferences(std::span<const uint8_t> expected, std::span<const uint8_t> found, uint32_t offset,
                                  std::optional<uint32_t> base) {
    VerifyDetail& detail = last_verify_;
    detail.bytes_differing = 0;
    detail.first_difference.reset();
    detail.first_difference_address.reset();
    const size_t length = std::min(expected.size(), found.size());
    for (size_t i = 0; i < length; ++i) {
        if (expected[i] == found[i]) continue;
        if (detail.bytes_differing++ == 0) detail.first_difference = offset + uint32_t(i);
    }
    if (!detail.first_difference) return;
    if (base) detail.first_difference_address = *base + *detail.first_difference;
    shell_.output.NoteVerify(detail);
}

// A write of part of the chip (an image smaller than the chip, a flash
// without the boot block or of the boot block alone) leaves the rest as it
// was: said before the write, so no one takes the chip for a whole new BIOS.
void FlashWriter::SayWhatTheWriteLeaves(uint32_t offset, uint32_t length) {
    const uint32_t kept = target_.ChipSize - length;
    const std::string kept_size = kept % 1024 == 0 ? std::to_string(kept / 1024) + " KB"
                                                   : std::to_string(kept) + " bytes";
    const std::string text = "Chip offsets " + HexLong(offset) + "-" + HexLong(offset + length - 1) +
                             " written; the other " + kept_size + " keep their contents";
    shell_.LogLine(text);
    shell_.ShowStatus(text, layout::kMessageLine);
}

std::string FlashWriter::BreakPlace() const {
    if (step_.what.empty()) return std::string(stage_);
    std::string place = "while " + std::string(step_.what);
    if (step_.offset) place += " at chip offset " + HexLong(*step_.offset);
    return place;
}

bool FlashWriter::FlashRange(PhysAddr source, uint32_t offset, uint32_t length, const FlashedImage& image) {
    // The archive is the first step of the write: a break waits for it too.
    stage_ = "before the write began";
    BreakControl::Guard hold_breaks(shell_.breaks, [this] { return BreakPlace(); });
    // The chip is compared before anything is archived or erased: what it
    // already holds is left alone, and an equal image writes nothing. The
    // compare reads the whole range with the write access open, as the write
    // that follows in the same opening does: some chipsets decode the chip's
    // lower part only while it is open (the PIIX4's extended BIOS decoding),
    // and a closed one would show those units as erased.
    std::optional<WriteGate::Range> open(std::in_place, gate_);
    WritePlan plan = PlanAgainstChip(source, offset, length);
    if (!plan.units.empty() && plan.ChangedUnits() == 0) {
        open.reset();
        target_.LastWriteFailed = false;
        shell_.ReportOutcome("The chip already holds this image: nothing was written");
        safety_.ChipVerified();
        hold_breaks.HeldUntil("the chip was found to hold the image: nothing was written");
        return true;
    }
    if (Result<void> risk = CheckKnownRisk(); !risk.ok()) {
        open.reset();
        hold_breaks.HeldUntil("the write was refused for a known fault of the chip's row: nothing was written");
        if (shell_.settings.EmergencyFile) shell_.output.ShowFatal(risk.message());
        shell_.ShowStatus(risk.message());
        return false;
    }
    TellPlan(plan);
    if (const char* refusal = safety_.RefuseWrite(&image)) {
        open.reset();
        hold_breaks.HeldUntil("the backup step refused the write: nothing was written");
        if (shell_.settings.EmergencyFile) shell_.output.ShowFatal(refusal);
        shell_.ShowStatus(refusal);
        return false;
    }
    if (length > 0 && length < target_.ChipSize) SayWhatTheWriteLeaves(offset, length);
    Console& screen = shell_.Screen();
    int retries = 0;
    for (;;) {
        if (!open) {
            // A retry writes what differs now.
            open.emplace(gate_);
            plan = PlanAgainstChip(source, offset, length);
            TellPlan(plan);
        }
        target_.LastWriteFailed = !WriteAndVerify(plan, source);
        open.reset();
        stage_ = "after the range was verified";
        if (target_.LastWriteFailed && engine_.Status == WriteStatus::NoChip) {
            hold_breaks.HeldUntil("no chip answered the range's first command");
            safety_.NothingWritten();
            ReportNoChip();
            break;
        }
        hold_breaks.HeldUntil(target_.LastWriteFailed ? "the range was verified and found to differ"
                                                      : "the range was verified");
        if (!target_.LastWriteFailed) break;
        screen.SetTextColor(colour::kLightRed);
        screen.MoveTo(layout::kWideQuestion);
        const bool emergency = shell_.settings.EmergencyFile.has_value();
        if (emergency)
            shell_.speaker.SpeakerOn(1000);
        else
            screen.Write("\a");
        screen.Write(shell_.Message(MessageId::VerifyErrorRetry));
        stage_ = {};
        char answer = shell_.AskToRepeat(retries++, kAssumedRetries);
        stage_ = "after the range was verified";
        if (emergency) shell_.speaker.SpeakerOff();
        shell_.ClearRowFrom(layout::kQuestion);
        if (answer != shell_.settings.YesKey) break;
    }
    if (!target_.LastWriteFailed) {
        safety_.ChipVerified();
        for (uint16_t frequency : std::initializer_list<uint16_t>{500, 1000, 1500}) shell_.speaker.Beep(frequency, 100);
        shell_.ReportOutcome("Flashing completed successfully");
    }
    ClearProgressArea(screen);
    if (target_.LastWriteFailed) shell_.ReportOutcome("Flashing failed");
    safety_.ReportDryRun(!target_.LastWriteFailed);
    hold_breaks.Release();
    return true;
}

Result<void> FlashWriter::CheckKnownRisk() {
    const uint16_t chip = safety_.ChipNumber();
    const KnownDisagreement* known = FindKnownDisagreement(chip);
    if (known == nullptr || !known->leaves_half_written) return {};
    const std::string what = std::string(engine_.Chip.MakerName) + " " + std::string(engine_.Chip.ChipName) + " (" +
                             HexWord(chip) + "): " + std::string(known->disagreement);
    if (shell_.safety.known_risk) {
        shell_.ReportOutcome("Written with --known-risk although " + what);
        return {};
    }
    shell_.ReportOutcome("Write refused, nothing was written: " + what + "; --known-risk writes it anyway");
    return Error("Write refused: a known fault of this chip's row; --known-risk writes it");
}

// A window that reads one value at its bottom and top is empty; one that
// holds varied bytes has something there that took no command: a ROM, or a
// chip whose write cycles do not reach it.
bool FlashWriter::WindowReadsOneValue() {
    constexpr uint32_t kSample = 256;
    const uint32_t size = target_.ChipSize;
    const uint8_t first = engine_.Bus.ReadByte(ChipOffset(0));
    for (uint32_t i = 0; i < kSample && i < size; ++i) {
        if (engine_.Bus.ReadByte(ChipOffset(i)) != first) return false;
        if (engine_.Bus.ReadByte(ChipOffset(size - 1 - i)) != first) return false;
    }
    return true;
}

void FlashWriter::ReportNoChip() {
    const std::string where = engine_.Bus.ChipPlaced() ? HexLong(engine_.Bus.ChipBase().value) : "its route";
    const std::string why = WindowReadsOneValue()
                                ? "shows nothing there"
                                : "is the byte that was there before (a ROM, or a chip that write protection or its "
                                  "write enable keeps from taking commands)";
    const std::string text = "No chip answers at " + where + ": the status read after the first command " + why +
                             "; the write was stopped";
    // A batch run ends here, through the exit procedures.
    if (shell_.settings.EmergencyFile) {
        ClearProgressArea(shell_.Screen());
        shell_.ReportOutcome("Flashing failed");
        shell_.output.ShowFatal(text);
    }
    shell_.ReportOutcome(text);
    shell_.ShowStatus(text, layout::kMessageLine);
}

Result<void> FlashWriter::CheckFileImage(const ImageScan& image) {
    const Settings& settings = shell_.settings;
    ImageTarget kind = settings.OptPciRom    ? ImageTarget::PciCardRom
                       : settings.OptCtFlash ? ImageTarget::CtFlasher
                                             : ImageTarget::SystemRom;
    std::optional<ImageRefusal> refusal = image.Result(kind);
    if (!refusal) return {};
    if (shell_.safety.accept_image) {
        shell_.ReportOutcome("Image accepted with --accept-image although " + refusal->reason);
        return {};
    }
    return RefuseImage("Image refused (" + refusal->check + "); --accept-image flashes it",
                       "Image refused: " + refusal->reason + "; --accept-image flashes it anyway");
}

Result<bool> FlashWriter::CheckImageIdentity(uint32_t file_size) {
    const Settings& settings = shell_.settings;
    // A card's ROM and the c't card's chip carry no board's identity.
    if (settings.OptPciRom || settings.OptCtFlash) return true;
    Machine& machine = shell_.hardware.machine();
    std::vector<uint8_t> image(file_size), chip(target_.ChipSize);
    machine.ReadBlock(target_.FileImage, image);
    machine.ReadBlock(target_.BackupImage, chip);
    const IdentityVerdict verdict = CompareIdentity(ReadBiosIdentity(image), ReadBiosIdentity(chip),
                                                    running_board_ ? running_board_() : RunningBoard{});
    if (verdict.kind != IdentityVerdict::Kind::Differs) {
        shell_.Say(verdict.Line());
        return true;
    }
    const IdentityMismatch& first = verdict.mismatches.front();
    if (shell_.safety.other_board) {
        shell_.ReportOutcome(verdict.Line() + "; flashed with --other-board");
        return true;
    }
    if (settings.EmergencyFile) {
        return RefuseImage("Image refused: " + first.sentence + " (--other-board flashes it)",
                           "Image refused: " + verdict.Mismatches() + "; --other-board flashes it anyway");
    }
    shell_.ReportOutcome(verdict.Line());
    // The question keeps to its row: long values are cut.
    auto shown = [](const std::string& value) { return value.substr(0, 16); };
    Console& screen = shell_.Screen();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kWideQuestion);
    screen.Write(Utf8MessageToCp437("WARNING: IMAGE IS FOR " + shown(first.image_value) + ", THIS BOARD RUNS " +
                                    shown(first.board_value) + ". PROCEED [Y,N]?"));
    const char answer = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    if (answer != settings.YesKey) {
        shell_.ClearRowFrom(layout::kWideMessageArea);
        shell_.ReportOutcome("Image for another board not flashed");
        return false;
    }
    shell_.ReportOutcome("Image for another board flashed as answered");
    return true;
}

Result<bool> FlashWriter::FlashImageFile(DosFile& file, uint32_t file_size, BootBlock boot_block) {
    const bool including_boot_block = boot_block == BootBlock::Including;
    shell_.LogLine(including_boot_block ? "Flashing BIOS including BootBlock" : "Flashing BIOS without BootBlock");
    ImageScan image;
    if (!LoadImage(file, file_size, image)) return false;
    // A file rewritten while it was read gave a mix of two images.
    if (FileChanged(file.Name(), file_size)) {
        return RefuseRead(file, MessageId::UnableToReadFile,
                          "Image file " + file.Name() + " changed while it was read: nothing written");
    }
    struct Forget {
        std::optional<ImageSource>& source;
        ~Forget() { source.reset(); }
    } forget{image_source_};
    image_source_ = ImageSource{file.Name(), file_size};
    if (Result<void> accepted = CheckFileImage(image); !accepted.ok()) return accepted.error();
    Result<bool> same_board = CheckImageIdentity(file_size);
    if (!same_board.ok()) return same_board.error();
    if (!*same_board) return false;
    if (shell_.settings.EmergencyFile) {
        shell_.hardware.DelayMilliseconds(1000);
        shell_.speaker.Beep(1000, 500);
    }
    uint32_t offset = target_.ChipSize - file_size;
    const FlashedImage flashed = DescribeImage(shell_.hardware.machine(), WholePath(file.Name()), target_.FileImage,
                                               file_size);
    if (including_boot_block) return FlashRange(target_.FileImage, offset, file_size, flashed);
    return FlashKeepingBootBlock(offset, file_size, flashed);
}

Result<bool> FlashWriter::CompareImageFile(DosFile& file, uint32_t file_size) {
    ImageScan image;
    if (!LoadImage(file, file_size, image)) return Error(shell_.Message(MessageId::UnableToReadFile));
    // The chip as the backup read found it: read while the write access was
    // open for detection, since some chipsets decode the chip's lower part
    // only then (the PIIX4's extended BIOS decoding).
    const uint32_t offset = target_.ChipSize - file_size;
    Machine& machine = shell_.hardware.machine();
    std::vector<uint8_t> expected(file_size), found(file_size);
    machine.ReadBlock(target_.FileImage, expected);
    machine.ReadBlock(target_.BackupImage + offset, found);
    const WritePlan nothing_written;
    ProgressCells progress(shell_, nothing_written, step_);
    const VerifyOutcome compared = CompareRange(expected, found, target_.ChipSize, progress);
    step_ = {};
    ClearProgressArea(shell_.Screen());
    SayVerification(compared);
    if (!compared.Passed()) ReportDifferences(expected, found, offset);
    return compared.Passed();
}

bool FlashWriter::RunEndsOnRefusal() const {
    return shell_.settings.EmergencyFile.has_value() || shell_.verify_file.has_value();
}

Error FlashWriter::RefuseImage(const std::string& message, const std::string& reason) {
    if (RunEndsOnRefusal()) shell_.output.ShowFatal(message, reason);
    shell_.ReportOutcome(reason);
    shell_.ShowStatus(message);
    return Error(message);
}

bool FlashWriter::RefuseRead(const DosFile& file, MessageId message, const std::string& reason) {
    if (RunEndsOnRefusal())
        shell_.output.ShowFatal(shell_.Message(message), reason.empty() ? shell_.TakeFileReason(file.Name()) : reason);
    if (reason.empty())
        shell_.ReportIoError();
    else
        shell_.ReportOutcome(reason);
    shell_.ShowStatus(shell_.Message(message));
    return false;
}

bool FlashWriter::FileChanged(const std::string& name, uint32_t size) {
    FileLayer& files = shell_.files;
    const bool error_pending = files.PendingError() != kDosOk;
    DosFile again;
    bool changed = false;
    if (files.OpenRead(again, name) == kDosOk) {
        const SizeResult now = files.Size(again);
        changed = now.error != kDosOk || now.size != size;
        std::vector<uint8_t> read(std::min(kTransferBufferSize, size)), held(read.size());
        for (uint32_t position = 0; !changed && position < size; position += kTransferBufferSize) {
            const uint32_t count = std::min(kTransferBufferSize, size - position);
            std::span<uint8_t> piece(read.data(), count), image(held.data(), count);
            changed = files.Read(again, piece).error != kDosOk;
            shell_.hardware.machine().ReadBlock(target_.FileImage + position, image);
            changed = changed || !std::equal(piece.begin(), piece.end(), image.begin());
        }
        (void)files.Close(again);
    }
    // This look leaves no error or notice for the program's own reports.
    if (!error_pending) (void)files.TakeError();
    (void)files.TakeNotice();
    return changed;
}

void FlashWriter::TellIfImageChanged() {
    if (!image_source_ || image_source_->change_told) return;
    if (!FileChanged(image_source_->name, image_source_->size)) return;
    image_source_->change_told = true;
    const std::string told = "Image file " + image_source_->name +
                             " changed on disk after it was read: the chip is verified against the bytes read";
    shell_.LogLine(told);
    shell_.output.NoteOutcome(told);
    shell_.ShowStatus("Image file changed on disk after it was read; verifying the bytes read", layout::kMessageLine);
}

bool FlashWriter::LoadImage(DosFile& file, uint32_t file_size, ImageScan& image) {
    // An image larger than the chip cannot be placed: nothing is written.
    if (file_size > target_.ChipSize) return RefuseRead(file, MessageId::FileSizeMismatch, {});
    // The file is read in whole 32 KB pieces: a shorter last piece is a
    // read error, so a file of another size never reaches the chip, short of
    // the whole image of a chip smaller than one piece.
    if (file_size % kTransferBufferSize != 0 && file_size != target_.ChipSize) {
        return RefuseRead(
            file, MessageId::UnableToReadFile,
            "Image file of " + IntToText(int32_t(file_size)) + "b refused: its size is not a multiple of 32768 bytes");
    }
    // The pieces go to extended memory, where the write takes them from;
    // the checks see each piece on its way.
    std::vector<uint8_t> buffer(std::min(kTransferBufferSize, file_size));
    for (uint32_t position = 0; position < file_size; position += kTransferBufferSize) {
        uint32_t count = std::min(kTransferBufferSize, file_size - position);
        std::span<uint8_t> piece(buffer.data(), count);
        TransferResult read = shell_.files.Read(file, piece);
        if (read.error != kDosOk) return RefuseRead(file, MessageId::UnableToReadFile, {});
        image.Add(piece);
        shell_.hardware.machine().WriteBlock(transfer_buffer_, piece);
        shell_.hardware.CopyPhys(transfer_buffer_, target_.FileImage + position, count);
    }
    return true;
}

// The image's boot block is left out when the chip's is the same; when they
// differ, the user says whether to go on and whether to flash it too.
bool FlashWriter::FlashKeepingBootBlock(uint32_t offset, uint32_t file_size, const FlashedImage& image) {
    uint32_t boot_block_start = target_.ChipSize - kBootBlockSize;
    uint32_t without = file_size > kBootBlockSize ? file_size - kBootBlockSize : 0;
    if (engine_.Bus.CompareBlock(ChipOffset(boot_block_start), target_.FileImage + boot_block_start, kBootBlockSize)) {
        return FlashRange(target_.FileImage, offset, without, image);
    }
    Console& screen = shell_.Screen();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kWideQuestion);
    screen.Write(shell_.Message(MessageId::BootBlockMismatchProceed));
    char proceed = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    if (proceed != shell_.settings.YesKey) {
        shell_.ClearRowFrom(layout::kWideMessageArea);
        return false;
    }
    screen.MoveTo(layout::kWideQuestion);
    screen.Write(shell_.Message(MessageId::BootBlockMismatchFlashIncluding));
    char including = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    return FlashRange(target_.FileImage, offset, including == shell_.settings.YesKey ? file_size : without, image);
}

}  // namespace romsmith::shell
