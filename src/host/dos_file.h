#pragma once
// The file layer on the host's file system. A file created with
// CreateReplacing is written to a temporary file in the target's folder and
// takes the target's name only when it is closed after every write
// succeeded; a failed or abandoned one leaves no temporary file.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "host/errno_to_dos.h"
#include "host/run_inputs.h"
#include "platform/file_layer.h"

namespace romsmith::host {

// How files the program writes replace what is there. On the emulated PC a
// symbolic link is followed and new files get the usual permissions; on a
// real machine, run as root, a link is never followed (it could point
// anywhere) and new files are readable by their owner only.
struct ReplacePolicy {
    bool follow_symbolic_links = true;
    unsigned new_file_permissions = 0666;  // before the umask

    static ReplacePolicy Emulated() { return {}; }
    static ReplacePolicy RealMachine() { return {false, 0600}; }
};

// A regular file replaced keeps its permissions and owner; a symbolic link
// is followed (when the policy says so) and its target replaced. A
// character device, or a FIFO that has a reader, is written into directly;
// a FIFO without one, a block device or a socket is refused, and so is a
// name too long to be made. A file read is a regular file. The notice says
// what was done or why not.
class DosFileLayer final : public FileLayer {
public:
    void SetReplacePolicy(ReplacePolicy policy) { policy_ = policy; }
    // A file the program writes (its log, a saved image) may not be one of
    // these; inputs must outlive the layer.
    void SetRunInputs(const RunInputs* inputs) { inputs_ = inputs; }

    DosError OpenRead(DosFile& file, std::string_view name) override;
    DosError Create(DosFile& file, std::string_view name) override;
    DosError OpenAppend(DosFile& file, std::string_view name) override;
    DosError CreateReplacing(DosFile& file, std::string_view name) override;
    TransferResult Read(DosFile& file, std::span<uint8_t> into) override;
    TransferResult Write(DosFile& file, std::span<const uint8_t> from) override;
    SizeResult Size(DosFile& file) override;
    DosError Close(DosFile& file) override;

    CurrentDirectoryResult CurrentDirectory() override;
    DosError ChangeDirectory(std::string_view path) override;
    DirectoryListing ListDirectory(std::string_view path) override;

private:
    DosError Open(DosFile& file, std::string_view name, FileMode mode);
    // The steps of CreateReplacing: given is the name as asked, target the
    // file it names (a symbolic link's target); old is the file there, if any.
    DosError WriteInto(DosFile& file, const std::string& given, const std::string& target, const struct stat& old);
    DosError CreateTemporary(DosFile& file, const std::string& given, const std::string& target,
                             const struct stat* old);
    DosError TakeOwnerAndPermissions(int descriptor, const std::string& given, const struct stat* old);
    DosError RefuseInput(const std::string& path);

    uint64_t temporary_serial_ = 0;  // makes temporary names unique
    ReplacePolicy policy_;
    const RunInputs* inputs_ = nullptr;
};

// Removes from folder the temporary files that CreateReplacing made and a
// run that died (a kill, a power cut) left: those whose process is gone.
// For a folder the run holds locked, at its start.
void RemoveLeftTemporaries(const std::filesystem::path& folder);

}  // namespace romsmith::host
