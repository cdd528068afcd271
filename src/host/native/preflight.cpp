#include "host/native/preflight.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace romsmith::host {
namespace {

// Keeps two failures apart: a missing file gives nullopt with unreadable false, while any other
// open or read error gives nullopt with unreadable true. CheckPreflight depends on the difference
// for the lockdown file.
std::optional<std::string> ReadWholeFile(const char* path, bool& unreadable) {
    unreadable = false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        unreadable = errno != ENOENT;
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads until end of file instead of asking for the size, since files under /proc report a
        // size of 0. A read interrupted by a signal is repeated.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, size_t(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            unreadable = true;
            break;
        }
    }
    ::close(fd);
    if (unreadable) return std::nullopt;
    return text;
}

std::string ReadLink(const char* path) {
    char target[128];
    // readlink writes no terminating zero, so the string is built from the returned length.
    // Failure gives an empty string.
    const ssize_t length = ::readlink(path, target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

}  // namespace

std::optional<uint64_t> EffectiveCapabilities(std::string_view process_status) {
    constexpr std::string_view kKey = "CapEff:";
    size_t at = 0;
    while (at < process_status.size()) {
        // On a last line without a newline find returns npos, the largest size_t, and min turns it
        // into the end of the text. That also keeps end + 1 from wrapping to 0 and restarting the
        // loop.
        const size_t end = std::min(process_status.find('\n', at), process_status.size());
        std::string_view line = process_status.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return std::nullopt;
        line.remove_prefix(first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        uint64_t value = 0;
        const auto [ptr, error] = std::from_chars(line.data(), line.data() + line.size(), value, 16);
        // The number must fill the rest of the line: trailing characters, a missing value or one
        // beyond 64 bits count as unknown, never as a partial mask.
        if (error != std::errc() || ptr != line.data() + line.size() || line.empty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// The kernel lists the modes and brackets the active one. In "none [integrity] confidentiality"
// the brackets stand at 5 and 15, so the 9 characters from 6 give "integrity". Missing or empty
// brackets give nullopt.
std::optional<std::string> LockdownMode(std::string_view lockdown_file) {
    const size_t open = lockdown_file.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = lockdown_file.find(']', open);
    if (close == std::string_view::npos || close == open + 1) return std::nullopt;
    return std::string(lockdown_file.substr(open + 1, close - open - 1));
}

namespace {

bool SecurityfsMounted(std::string_view mounts) {
    size_t at = 0;
    while (at < mounts.size()) {
        const size_t end = std::min(mounts.find('\n', at), mounts.size());
        const std::string_view line = mounts.substr(at, end - at);
        at = end + 1;
        // "securityfs /sys/kernel/security securityfs rw,... 0 0"
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos) continue;
        // The third field is the file system type, so a mount at an unusual path counts too. The
        // trailing space in the pattern rules out longer type names.
        if (line.substr(second + 1).starts_with("securityfs ")) return true;
    }
    return false;
}

}  // namespace

Result<void> CheckPreflight(const PreflightFacts& facts) {
    if (!facts.x86) return Error("the native backend needs an x86 processor with I/O ports; this build is for another");
    const std::optional<uint64_t> capabilities = EffectiveCapabilities(facts.process_status);
    if (!capabilities) return Error("cannot tell the process's capabilities (no CapEff line in /proc/self/status)");
    if (!(*capabilities >> kCapSysRawio & 1))
        return Error(
            "the native backend needs CAP_SYS_RAWIO: run it as root on the machine whose BIOS is to be flashed");
    if (!facts.user_namespace.empty() && facts.user_namespace != kInitialUserNamespace)
        return Error(
            "CAP_SYS_RAWIO is held only inside a user namespace (a container), where it reaches no hardware: "
            "run the program as root on the host itself");
    if (!facts.lockdown && !facts.lockdown_unreadable && !SecurityfsMounted(facts.mounts))
        return Error(
            "securityfs is not mounted, so the kernel's lockdown cannot be read: "
            "mount -t securityfs securityfs /sys/kernel/security");
    if (facts.lockdown_unreadable)
        return Error("cannot read /sys/kernel/security/lockdown, so raw hardware access may be refused by the kernel");
    if (facts.lockdown) {
        const std::optional<std::string> mode = LockdownMode(*facts.lockdown);
        if (!mode) return Error("cannot understand /sys/kernel/security/lockdown: '" + *facts.lockdown + "'");
        if (*mode != "none")
            return Error("the kernel is locked down (" + *mode +
                         "), which forbids port I/O and /dev/mem; boot without lockdown (Secure Boot off)");
    }
    return {};
}

Result<void> CheckReboot(const PreflightFacts& facts) {
    const std::optional<uint64_t> capabilities = EffectiveCapabilities(facts.process_status);
    if (!capabilities || !(*capabilities >> kCapSysBoot & 1))
        return Error("-REBOOT needs CAP_SYS_BOOT, which this process does not hold");
    if (facts.pid_namespace.empty()) return Error("cannot tell the process's PID namespace (/proc/self/ns/pid)");
    if (facts.pid_namespace != kInitialPidNamespace)
        return Error(
            "the process is in a PID namespace of its own, where reboot(2) ends the namespace, not the machine");
    return {};
}

// Takes both error numbers as arguments because errno holds only the latest failure, so the caller
// has to save the first before trying the second call.
std::string PortAccessRefusal(int ioperm_errno, int iopl_errno) {
    std::string text = "the kernel does not allow port access (ioperm: ";
    text += std::strerror(ioperm_errno);
    text += "; iopl: ";
    text += std::strerror(iopl_errno);
    text += ")";
    if (ioperm_errno == ENOSYS || iopl_errno == ENOSYS) text += "; the kernel was built without CONFIG_X86_IOPL_IOPERM";
    if (ioperm_errno == EPERM) text += kPermissionHint;
    return text;
}

PreflightFacts GatherPreflightFacts() {
    PreflightFacts facts;
#if !(defined(__x86_64__) || defined(__i386__))
    facts.x86 = false;
#endif
    bool unreadable = false;
    // The flag is not looked at for this file or the mounts: both fall back to empty text, in
    // which no CapEff line and no securityfs mount is found.
    facts.process_status = ReadWholeFile("/proc/self/status", unreadable).value_or(std::string());
    facts.lockdown = ReadWholeFile("/sys/kernel/security/lockdown", facts.lockdown_unreadable);
    facts.mounts = ReadWholeFile("/proc/self/mounts", unreadable).value_or(std::string());
    facts.user_namespace = ReadLink("/proc/self/ns/user");
    facts.pid_namespace = ReadLink("/proc/self/ns/pid");
    return facts;
}

}  // namespace romsmith::host
