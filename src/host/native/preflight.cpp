#include "host/native/preflight.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace romsmith::host {
namespace {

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

}  // namespace

std::optional<uint64_t> EffectiveCapabilities(std::string_view process_status) {
    constexpr std::string_view kKey = "CapEff:";
    size_t at = 0;
    while (at < process_status.size()) {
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
        if (error != std::errc() || ptr != line.data() + line.size() || line.empty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> LockdownMode(std::string_view lockdown_file) {
    const size_t open = lockdown_file.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = lockdown_file.find(']', open);
    if (close == std::string_view::npos || close == open + 1) return std::nullopt;
    return std::string(lockdown_file.substr(open + 1, close - open - 1));
}

std::string CheckPreflight(const PreflightFacts& facts) {
    if (!facts.x86) return "the native backend needs an x86 processor with I/O ports; this build is for another";
    const std::optional<uint64_t> capabilities = EffectiveCapabilities(facts.process_status);
    if (!capabilities) return "cannot tell the process's capabilities (no CapEff line in /proc/self/status)";
    if (!(*capabilities >> kCapSysRawio & 1))
        return "the native backend needs CAP_SYS_RAWIO: run it as root on the machine whose BIOS is to be flashed";
    if (facts.lockdown_unreadable)
        return "cannot read /sys/kernel/security/lockdown, so raw hardware access may be refused by the kernel";
    if (facts.lockdown) {
        const std::optional<std::string> mode = LockdownMode(*facts.lockdown);
        if (!mode) return "cannot understand /sys/kernel/security/lockdown: '" + *facts.lockdown + "'";
        if (*mode != "none")
            return "the kernel is locked down (" + *mode +
                   "), which forbids port I/O and /dev/mem; boot without lockdown (Secure Boot off)";
    }
    return {};
}

std::string PortAccessRefusal(int ioperm_errno, int iopl_errno) {
    std::string text = "the kernel does not allow port access (ioperm: ";
    text += std::strerror(ioperm_errno);
    text += "; iopl: ";
    text += std::strerror(iopl_errno);
    text += ")";
    if (ioperm_errno == ENOSYS || iopl_errno == ENOSYS) text += "; the kernel was built without CONFIG_X86_IOPL_IOPERM";
    return text;
}

PreflightFacts GatherPreflightFacts() {
    PreflightFacts facts;
#if !(defined(__x86_64__) || defined(__i386__))
    facts.x86 = false;
#endif
    bool unreadable = false;
    facts.process_status = ReadWholeFile("/proc/self/status", unreadable).value_or(std::string());
    facts.lockdown = ReadWholeFile("/sys/kernel/security/lockdown", facts.lockdown_unreadable);
    return facts;
}

}  // namespace romsmith::host
