#pragma once
// What must hold before the native backend touches anything: the process
// may do raw I/O (CAP_SYS_RAWIO), the kernel is not locked down, and the
// kernel grants port access. The first two are read from the kernel's files
// and checked here without side effects; port access is asked for last, by
// the port layer, and only its refusal is worded here.
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace romsmith::host {

// Bits of CAP_SYS_RAWIO and CAP_SYS_BOOT in the capability sets.
constexpr unsigned kCapSysRawio = 17;
constexpr unsigned kCapSysBoot = 22;

// The links /proc/self/ns/user and /proc/self/ns/pid read in the kernel's
// first namespaces, whose inode numbers are fixed.
constexpr std::string_view kInitialUserNamespace = "user:[4026531837]";
constexpr std::string_view kInitialPidNamespace = "pid:[4026531836]";

// The facts the checks read, gathered from the running kernel or given by
// a test.
struct PreflightFacts {
    std::string process_status;           // contents of /proc/self/status
    std::optional<std::string> lockdown;  // /sys/kernel/security/lockdown; nullopt: absent
    bool lockdown_unreadable = false;     // present but could not be read
    std::string mounts;                   // contents of /proc/self/mounts
    std::string user_namespace;           // the /proc/self/ns/user link; empty: unknown
    std::string pid_namespace;            // the /proc/self/ns/pid link; empty: unknown
    bool x86 = true;                      // built for a processor with port I/O
};

// The effective capability set from the "CapEff:" line; nullopt when the
// line is missing or malformed.
std::optional<uint64_t> EffectiveCapabilities(std::string_view process_status);

// The bracketed word of the lockdown file ("none", "integrity",
// "confidentiality"); nullopt when no word is bracketed.
std::optional<std::string> LockdownMode(std::string_view lockdown_file);

// Whether the native backend may go on; the refusal is one line.
Result<void> CheckPreflight(const PreflightFacts& facts);

// Whether reboot(2) can restart this machine: the process holds
// CAP_SYS_BOOT and is not in a PID namespace of its own (where the call
// only ends the namespace); the error says why not.
Result<void> CheckReboot(const PreflightFacts& facts);

// The refusal when the kernel did not grant port access (errno of ioperm,
// and of the iopl fallback).
std::string PortAccessRefusal(int ioperm_errno, int iopl_errno);
// What an EPERM from ioperm or /dev/mem most likely means.
constexpr std::string_view kPermissionHint =
    "; with root's capabilities, kernel lockdown or a container is the likely cause";

PreflightFacts GatherPreflightFacts();

}  // namespace romsmith::host
