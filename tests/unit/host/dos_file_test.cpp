/*
 * Checks a file layer that performs host file operations and reports them with DOS error codes.
 * Each operation returns its own result, while the layer also remembers the first failure until it
 * is taken. Replacements get the closest attention: data is written aside and takes the target's
 * name only at a successful close, so failed or dropped saves must leave the old file and no
 * temporary. A policy set on the layer decides how links are treated and which permissions new
 * files get. The last tests cover the errno mapping and the removal of temporaries left by ended
 * processes.
 */
#include "host/dos_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

using testing::TemporaryFolder;

// The span does not own its bytes. A string built from a literal in the call lives until the full
// expression ends, which is long enough for a Write in that same expression.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Members are destroyed in reverse order, so file_ goes first and folder_ last. A file still open
// at the end of a test is dropped while its layer and folder exist.
class DosFileTest : public ::testing::Test {
protected:
    TemporaryFolder folder_;
    DosFileLayer files_;
    DosFile file_;
};

TEST_F(DosFileTest, OpenFailuresGiveTheDosCodes) {
    std::filesystem::create_directory(folder_.path() / "sub");
    struct Case {
        const char* what;
        // A pointer to member lets one table drive the different ways of opening, since they share
        // this signature.
        DosError (DosFileLayer::*open)(DosFile&, std::string_view);
        std::string name;
        DosError expected;
    };
    // The host gives ENOENT both for a missing file and for a missing folder on the way to it, yet
    // the expected codes differ. In "sub/x/../y" the folder sub exists but x does not. Shortening
    // the text to "sub/y" would wrongly give file not found.
    const std::vector<Case> cases = {
        {"missing file", &DosFileLayer::OpenRead, folder_ / "none.bin", kDosFileNotFound},
        {"missing folder", &DosFileLayer::OpenRead, folder_ / "nodir/none.bin", kDosPathNotFound},
        {"a file used as a folder", &DosFileLayer::OpenRead, folder_ / "sub/x/../y", kDosPathNotFound},
        {"directory read", &DosFileLayer::OpenRead, folder_ / "sub", kDosAccessDenied},
        {"create in missing folder", &DosFileLayer::Create, folder_ / "nodir/new.bin", kDosPathNotFound},
        {"create over a directory", &DosFileLayer::Create, folder_ / "sub", kDosAccessDenied},
        {"append in missing folder", &DosFileLayer::OpenAppend, folder_ / "nodir/log", kDosPathNotFound},
        {"replace in missing folder", &DosFileLayer::CreateReplacing, folder_ / "nodir/new.bin", kDosPathNotFound},
        {"replace a directory", &DosFileLayer::CreateReplacing, folder_ / "sub", kDosAccessDenied},
    };
    folder_.WriteFile("plain", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((files_.*c.open)(file_, c.name), c.expected);
        EXPECT_FALSE(file_.IsOpen());
        // Taking the error also clears it; otherwise the first case's code would still be pending
        // in the next pass.
        EXPECT_EQ(files_.TakeError(), c.expected);
    }
    // A path through an ordinary file is a missing path as well.
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "plain/inner"), kDosPathNotFound);
}

TEST_F(DosFileTest, NamesAreUsedExactlyAsGiven) {
    folder_.WriteFile("Mixed.BIN", "abc");
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "mixed.bin"), kDosFileNotFound);
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "Mixed.BIN"), kDosOk);
    EXPECT_EQ(file_.Name(), folder_ / "Mixed.BIN");
}

TEST_F(DosFileTest, ShortReadIsError100AndKeepsWhatItRead) {
    folder_.WriteFile("ten", "0123456789");
    ASSERT_EQ(files_.OpenRead(file_, folder_ / "ten"), kDosOk);
    const SizeResult size = files_.Size(file_);
    EXPECT_EQ(size.size, 10u);
    EXPECT_EQ(size.error, kDosOk);

    std::vector<uint8_t> buffer(8);
    // Ten bytes read through an eight-byte buffer give 8 and then 2. Only the second read falls
    // short, so only it carries an error, along with the count of bytes that did arrive.
    TransferResult first = files_.Read(file_, buffer);
    EXPECT_EQ(first.bytes, 8u);
    EXPECT_EQ(first.error, kDosOk);

    std::fill(buffer.begin(), buffer.end(), 0);
    TransferResult second = files_.Read(file_, buffer);
    EXPECT_EQ(second.bytes, 2u);
    EXPECT_EQ(second.error, kDosDiskReadError);
    EXPECT_EQ(buffer[0], '8');
    EXPECT_EQ(buffer[1], '9');
    // Closing succeeds on its own account and does not clear the read error, which is still there
    // to be taken.
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(files_.TakeError(), kDosDiskReadError);
}

TEST_F(DosFileTest, WritingToAFullDiskIsError101) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // This device opens normally and fails each write with ENOSPC, so the error has to come from
    // Write and not from Create.
    ASSERT_EQ(files_.Create(file_, "/dev/full"), kDosOk);
    const TransferResult result = files_.Write(file_, Bytes("data"));
    EXPECT_EQ(result.error, kDosDiskFull);
    EXPECT_EQ(result.bytes, 0u);
    EXPECT_EQ(files_.TakeError(), kDosDiskFull);
}

TEST_F(DosFileTest, OperationsOnAFileNotOpenAreError103) {
    std::vector<uint8_t> buffer(4);
    EXPECT_EQ(files_.Close(file_), kDosFileNotOpen);
    EXPECT_EQ(files_.Read(file_, buffer).error, kDosFileNotOpen);
    EXPECT_EQ(files_.Write(file_, Bytes("x")).error, kDosFileNotOpen);
    EXPECT_EQ(files_.Size(file_).error, kDosFileNotOpen);

    folder_.WriteFile("f", "x");
    ASSERT_EQ(files_.OpenRead(file_, folder_ / "f"), kDosOk);
    (void)files_.TakeError();
    // The earlier failures do not affect this close, because the returned code describes this call
    // alone.
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosFileNotOpen);  // closed twice
}

TEST_F(DosFileTest, WritingAFileOpenedReadOnlyIsRefused) {
    folder_.WriteFile("f", "keep");
    ASSERT_EQ(files_.OpenRead(file_, folder_ / "f"), kDosOk);
    // The refusal leaves the file open, so the close that follows still succeeds.
    EXPECT_EQ(files_.Write(file_, Bytes("over")).error, kDosAccessDenied);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(folder_.ReadFile("f"), "keep");
}

TEST_F(DosFileTest, PendingErrorKeepsTheFirstFailureUntilTaken) {
    folder_.WriteFile("f", "x");
    EXPECT_EQ(files_.PendingError(), kDosOk);
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "nodir/a"), kDosPathNotFound);
    // The call returns its own code, but the pending error stays at the earlier path-not-found.
    // TakeError hands that over once and resets the state to kDosOk.
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "missing"), kDosFileNotFound);
    EXPECT_EQ(files_.OpenRead(file_, folder_ / "f"), kDosOk);  // success does not clear it
    EXPECT_EQ(files_.PendingError(), kDosPathNotFound);
    EXPECT_EQ(files_.TakeError(), kDosPathNotFound);
    EXPECT_EQ(files_.TakeError(), kDosOk);
}

TEST_F(DosFileTest, CreateEmptiesAnExistingFileAndAppendAddsToIt) {
    folder_.WriteFile("f", "old contents");
    ASSERT_EQ(files_.Create(file_, folder_ / "f"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("new")).error, kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(folder_.ReadFile("f"), "new");

    ASSERT_EQ(files_.OpenAppend(file_, folder_ / "f"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes(" line")).error, kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(folder_.ReadFile("f"), "new line");

    // Appending to a name that does not exist creates the file and is not an error.
    ASSERT_EQ(files_.OpenAppend(file_, folder_ / "created.log"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("first")).error, kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(folder_.ReadFile("created.log"), "first");
    EXPECT_EQ(files_.TakeError(), kDosOk);
}

TEST_F(DosFileTest, ReplacementTakesTheNameOnlyWhenClosed) {
    folder_.WriteFile("backup.bin", "old image");
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "backup.bin"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("new ")).error, kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("image!")).error, kDosOk);
    EXPECT_EQ(folder_.ReadFile("backup.bin"), "old image");  // not yet
    // The size is that of the replacement being written, 4 + 6 = 10 bytes, not the 9 bytes of the
    // old file that still holds the name.
    EXPECT_EQ(files_.Size(file_).size, 10u);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(folder_.ReadFile("backup.bin"), "new image!");
    // The folder must hold exactly this one entry, so a temporary left behind would fail the
    // comparison.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"backup.bin"});
    EXPECT_EQ(files_.TakeError(), kDosOk);
}

// A large replacement is handed to the disk a step at a time while it is
// written; what arrives is every byte, in order, whatever the pieces.
TEST_F(DosFileTest, LargeReplacementArrivesWholeWhateverThePieces) {
    struct Case {
        const char* what;
        size_t size;
        size_t piece;
    };
    // The sizes sit around a step of one megabyte. With 65537-byte pieces, sixteen of them end 16
    // bytes past the first megabyte, so a step boundary falls inside a piece. The last two rows go
    // one byte over and one byte under a step in a single write.
    const Case cases[] = {
        {"32 KB pieces over several megabytes", 3 * 1024 * 1024 + 32768, 32768},
        {"odd pieces across each step", 2 * 1024 * 1024 + 4099, 65537},
        {"one piece larger than a step", 1024 * 1024 + 1, 1024 * 1024 + 1},
        {"a piece short of a step", 1024 * 1024 - 1, 1024 * 1024 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image(c.size, '\0');
        // i * 13 repeats every 256 bytes. The added i >> 12 changes the pattern from one 4 KB
        // block to the next, so blocks swapped within a megabyte are noticed.
        for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 13 + (i >> 12));
        folder_.WriteFile("backup.bin", "old image");
        // Recording the failure and continuing lets the remaining cases run, where an ASSERT would
        // end the whole test.
        if (files_.CreateReplacing(file_, folder_ / "backup.bin") != kDosOk) {
            ADD_FAILURE() << "the replacement could not be created";
            continue;
        }
        std::optional<size_t> failed_at;
        for (size_t at = 0; at < image.size() && !failed_at; at += c.piece) {
            // substr stops at the end of the image, so the last piece may be shorter than c.piece.
            const std::string piece = image.substr(at, c.piece);
            if (files_.Write(file_, Bytes(piece)).error != kDosOk) failed_at = at;
        }
        // The streamed message is evaluated only when the expectation fails, which is exactly when
        // failed_at holds a value to dereference.
        EXPECT_FALSE(failed_at.has_value()) << "the write of the piece at " << *failed_at << " failed";
        EXPECT_EQ(folder_.ReadFile("backup.bin"), "old image") << "not before it is closed";
        EXPECT_EQ(files_.Close(file_), kDosOk);
        EXPECT_TRUE(folder_.ReadFile("backup.bin") == image);
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{"backup.bin"});
    }
}

TEST_F(DosFileTest, ReplacementCreatesAMissingFileInTheCurrentFolder) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // A bare name has no folder part, so the replacement has to be made and renamed in the current
    // directory. That directory is restored only after Close, which keeps the name's meaning the
    // same throughout.
    ASSERT_EQ(files_.CreateReplacing(file_, "new.bin"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("data")).error, kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    std::filesystem::current_path(previous);
    EXPECT_EQ(folder_.ReadFile("new.bin"), "data");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"new.bin"});
}

// Writes past a file-size limit fail with EFBIG, even for root; that stands in
// for a disk that fills during a save.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ ends the process by default. It has to be ignored before the limit drops, so
        // that an oversized write returns EFBIG instead.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is restored before the signal handler, so the signal stays ignored for as long as
    // the low limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(DosFileTest, FailedReplacementKeepsTheOldFileAndLeavesNoTemporary) {
    folder_.WriteFile("backup.bin", "old image");
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "backup.bin"), kDosOk);
    const std::vector<uint8_t> block(8192, 0x5A);
    TransferResult result;
    {
        // The limit applies to the whole process, so the scope covers just this write. Of the 8192
        // bytes the first 4096 fit and the rest are refused, which gives the partial count checked
        // below together with the disk-full code.
        FileSizeLimit limit(4096);
        result = files_.Write(file_, block);
    }
    EXPECT_EQ(result.error, kDosDiskFull);
    EXPECT_EQ(result.bytes, 4096u);
    EXPECT_EQ(files_.TakeError(), kDosDiskFull);
    // The write reported the failure; closing only discards the rest.
    EXPECT_EQ(files_.Close(file_), kDosOk);
    EXPECT_EQ(files_.TakeError(), kDosOk);
    EXPECT_EQ(folder_.ReadFile("backup.bin"), "old image");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"backup.bin"});
}

TEST_F(DosFileTest, AbandonedReplacementKeepsTheOldFileAndLeavesNoTemporary) {
    folder_.WriteFile("backup.bin", "old image");
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "backup.bin"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("half")).error, kDosOk);
    // The test drops a replacement in two ways: by an explicit Abandon here and by destroying an
    // open DosFile below. The checks at the end cover both, since either one could leave a
    // temporary or harm the old file.
    files_.Abandon(file_);
    EXPECT_FALSE(file_.IsOpen());
    {
        DosFile dropped;
        ASSERT_EQ(files_.CreateReplacing(dropped, folder_ / "backup.bin"), kDosOk);
        EXPECT_EQ(files_.Write(dropped, Bytes("half")).error, kDosOk);
    }  // dropped without a close
    EXPECT_EQ(folder_.ReadFile("backup.bin"), "old image");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"backup.bin"});
}

TEST_F(DosFileTest, ReplacementThatCannotTakeTheNameReportsItAtClose) {
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "target"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("data")).error, kDosOk);
    // Something else takes the name meanwhile: a directory cannot be
    // replaced by a file.
    std::filesystem::create_directories(folder_.path() / "target" / "inside");
    // The name is taken only now, so the clash surfaces here and not at Create or Write. The close
    // both returns the error and leaves it pending, and the temporary is gone although the rename
    // failed.
    EXPECT_EQ(files_.Close(file_), kDosAccessDenied);
    EXPECT_EQ(files_.TakeError(), kDosAccessDenied);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"target"});
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "target" / "inside"));
}

TEST_F(DosFileTest, ReplacementThroughALinkKeepsTheLink) {
    folder_.WriteFile("real.bin", "old");
    // The link's target is relative and is resolved from the link's own folder, so it names the
    // real.bin beside it.
    std::filesystem::create_symlink("real.bin", folder_.path() / "link.bin");
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "link.bin"), kDosOk);
    EXPECT_EQ(files_.Write(file_, Bytes("new")).error, kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    // Renaming the new file over the link's own name would turn the link into an ordinary file and
    // leave real.bin old. The replacement must therefore land on the file the link points to.
    EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "link.bin"));
    EXPECT_EQ(folder_.ReadFile("real.bin"), "new");
}

// On a real machine the program runs as root: a link could point anywhere,
// so it is refused, and a new file is its owner's alone.
TEST_F(DosFileTest, OnARealMachineALinkIsRefusedAndNewFilesArePrivate) {
    // The policy belongs to the layer and stays in force for later opens until it is set again, as
    // happens further down.
    files_.SetReplacePolicy(ReplacePolicy::RealMachine());
    folder_.WriteFile("real.bin", "old");
    std::filesystem::create_symlink("real.bin", folder_.path() / "link.bin");
    EXPECT_EQ(files_.CreateReplacing(file_, folder_ / "link.bin"), kDosAccessDenied);
    EXPECT_NE(files_.TakeNotice().find("is a symbolic link: not followed"), std::string::npos);
    (void)files_.TakeError();
    EXPECT_EQ(folder_.ReadFile("real.bin"), "old");

    // umask returns the previous mask, kept so it can be put back. Under 022 a file asked for with
    // mode 0666 would come out as 0644, so the owner-only 0600 expected here must come from the
    // policy.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "new.bin"), kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(folder_.path() / "new.bin").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // With the emulated policy the same mask decides: 0666 without 022 leaves 0644, readable by
    // group and others.
    files_.SetReplacePolicy(ReplacePolicy::Emulated());
    ::umask(022);
    ASSERT_EQ(files_.CreateReplacing(file_, folder_ / "plain.bin"), kDosOk);
    EXPECT_EQ(files_.Close(file_), kDosOk);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(folder_.path() / "plain.bin").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

// Creating and appending follow the same policy as a replacement.
TEST_F(DosFileTest, OnARealMachineCreateAndAppendFollowNoLinkAndMakePrivateFiles) {
    files_.SetReplacePolicy(ReplacePolicy::RealMachine());
    struct Case {
        const char* what;
        DosError (DosFileLayer::*open)(DosFile&, std::string_view);
    };
    for (const Case& c : {Case{"create", &DosFileLayer::Create}, Case{"append", &DosFileLayer::OpenAppend}}) {
        SCOPED_TRACE(c.what);
        // The case's label prefixes its file names, so the two passes do not meet each other's
        // files.
        const std::string name = c.what;
        folder_.WriteFile(name + ".real", "old");
        std::filesystem::create_symlink(name + ".real", folder_.path() / (name + ".link"));
        // The exact code is left open here; what matters is that the open fails, the file stays
        // closed and the link's target is untouched.
        EXPECT_NE((files_.*c.open)(file_, folder_ / (name + ".link")), kDosOk);
        EXPECT_FALSE(file_.IsOpen());
        EXPECT_NE(files_.TakeError(), kDosOk);
        EXPECT_EQ(folder_.ReadFile(name + ".real"), "old");

        const mode_t mask = ::umask(022);
        ASSERT_EQ((files_.*c.open)(file_, folder_ / (name + ".new")), kDosOk);
        EXPECT_EQ(files_.Close(file_), kDosOk);
        ::umask(mask);
        EXPECT_EQ(std::filesystem::status(folder_.path() / (name + ".new")).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(DosErrorFromErrno, MapsHostErrorsToTheCodesDosGives) {
    struct Case {
        int error_number;
        IoDirection direction;
        DosError expected;
    };
    // The direction matters for EIO, which becomes a disk read error when reading and disk full
    // when writing. ENOENT gives file not found here, because the function sees only the number
    // and has no path to examine.
    const std::vector<Case> cases = {
        {ENOENT, IoDirection::Read, kDosFileNotFound},     {ENOTDIR, IoDirection::Read, kDosPathNotFound},
        {EACCES, IoDirection::Write, kDosAccessDenied},    {EPERM, IoDirection::Write, kDosAccessDenied},
        {EISDIR, IoDirection::Read, kDosAccessDenied},     {EROFS, IoDirection::Write, kDosWriteProtected},
        {EMFILE, IoDirection::Read, kDosTooManyOpenFiles}, {EBADF, IoDirection::Read, kDosInvalidHandle},
        {EIO, IoDirection::Read, kDosDiskReadError},       {EIO, IoDirection::Write, kDosDiskFull},
        {ENOSPC, IoDirection::Write, kDosDiskFull},        {EINVAL, IoDirection::Read, kDosGeneralFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error_number);
        EXPECT_EQ(DosErrorFromErrno(c.error_number, c.direction), c.expected);
    }
}

// Only the layer's own temporaries whose process is gone are removed: a
// replacement under way (this process's), a name that merely resembles
// the pattern, and every other file stay.
TEST(LeftTemporaries, OnlyThoseOfProcessesThatEndedAreRemoved) {
    TemporaryFolder folder;
    // The child supplies a process number known to have ended. _exit leaves at once without
    // running the test program's exit handlers or flushing its copied buffers. The wait below
    // matters too: an unreaped child still counts as an existing process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child), live = std::to_string(::getpid());
    // The accepted form is a dot, a target name, ".romsmith-", a process number, a dash and a
    // serial. The serial may have several digits, as 12 does, and the target may contain dots
    // itself.
    const std::vector<std::string> removed = {".s.bin.romsmith-" + ended + "-1", ".a.romsmith-" + ended + "-12"};
    // Apart from the live process's file and the plain s.bin, each name breaks the pattern in one
    // place. "-1x" has a stray character after the serial, and "--1" has no process number at all.
    const std::vector<std::string> kept = {
        ".s.bin.romsmith-" + live + "-1",  // a save under way
        "s.bin.romsmith-" + ended + "-1",  // not hidden
        ".romsmith-" + ended + "-1",       // no target name
        ".s.bin.romsmith-" + ended + "-",  // no serial
        ".s.bin.romsmith-" + ended + "-1x",
        ".s.bin.romsmith--1",
        ".s.bin.romsmith-99999999999-1",  // no process number
        "s.bin",
    };
    for (const std::string& name : removed) std::ofstream(folder / name) << "x";
    for (const std::string& name : kept) std::ofstream(folder / name) << "x";
    RemoveLeftTemporaries(folder.path());
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        present.push_back(entry.path().filename().string());
    std::vector<std::string> expected = kept;
    // Directory iteration has no set order, so both lists are sorted before they are compared.
    std::sort(present.begin(), present.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);
}

}  // namespace
}  // namespace romsmith::host
