#include "host/run_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace romsmith::host {

namespace {

// The path with every link and "." or ".." resolved as far as it exists.
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path.lexically_normal() : resolved;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f) return false;
    }
    return p != path.end();
}

}  // namespace

void RunInputs::Add(const std::filesystem::path& file) {
    if (!file.empty()) inputs_.push_back({file, Resolved(file), false});
}

void RunInputs::AddFolder(const std::filesystem::path& folder) {
    if (!folder.empty()) inputs_.push_back({folder, Resolved(folder), true});
}

std::optional<std::filesystem::path> RunInputs::Named(const std::filesystem::path& path) const {
    const std::filesystem::path resolved = Resolved(path);
    for (const Input& input : inputs_) {
        const bool named = input.folder ? Inside(resolved, input.resolved) || Inside(path, input.given)
                                        : resolved == input.resolved || SameFile(path, input.given);
        if (named) return input.given;
    }
    return std::nullopt;
}

Result<void> CheckHostOutput(const std::string& option, const std::filesystem::path& path, const RunInputs& inputs) {
    if (std::optional<std::filesystem::path> input = inputs.Named(path)) {
        return Error(option + "=" + path.string() + " names " + input->string() +
                     ", which the run reads and keeps: nothing done");
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISCHR(status.st_mode)) {
        return {};
    }
    if (S_ISFIFO(status.st_mode)) {
        // Opened without waiting: a FIFO with a reader takes the output.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            return {};
        }
        if (errno == ENXIO) return Error(option + "=" + path.string() + ": is a FIFO that nobody reads: nothing done");
        return Error(option + "=" + path.string() + ": " + std::strerror(errno));
    }
    const char* kind = S_ISDIR(status.st_mode) ? "a folder" : S_ISSOCK(status.st_mode) ? "a socket" : "a block device";
    return Error(option + "=" + path.string() + ": is " + kind + ", not a file to write: nothing done");
}

Result<void> CheckOutputsApart(const std::vector<RunOutput>& outputs) {
    for (size_t later = 1; later < outputs.size(); ++later) {
        for (size_t earlier = 0; earlier < later; ++earlier) {
            RunInputs one;
            one.Add(outputs[earlier].path);
            if (one.Named(outputs[later].path)) {
                return Error(outputs[later].option + " " + outputs[later].path.string() + " names the file that " +
                             outputs[earlier].option + " " + outputs[earlier].path.string() + " writes: nothing done");
            }
        }
    }
    return {};
}

}  // namespace romsmith::host
