#pragma once
// What must hold before the native backend touches anything: the process
// may do raw I/O (CAP_SYS_RAWIO), the kernel is not locked down, and the
// kernel grants port access. The first two are read from the kernel's files
// and checked here without side effects; port access is asked for last, by
// the port layer, and only its refusal is worded here.
#include <optional>
#include <string>
#include <string_view>

namespace romsmith::host {

// Bit of CAP_SYS_RAWIO in the capability sets.
constexpr unsigned kCapSysRawio = 17;

// The facts the checks read, gathered from the running kernel or given by
// a test.
struct PreflightFacts {
    std::string process_status;            // contents of /proc/self/status
    std::optional<std::string> lockdown;   // /sys/kernel/security/lockdown; nullopt: absent
    bool lockdown_unreadable = false;      // present but could not be read
    bool x86 = true;                       // built for a processor with port I/O
};

// The effective capability set from the "CapEff:" line; nullopt when the
// line is missing or malformed.
std::optional<uint64_t> EffectiveCapabilities(std::string_view process_status);

// The bracketed word of the lockdown file ("none", "integrity",
// "confidentiality"); nullopt when no word is bracketed.
std::optional<std::string> LockdownMode(std::string_view lockdown_file);

// Empty when the native backend may go on; else the refusal, one line.
std::string CheckPreflight(const PreflightFacts& facts);

// The refusal when the kernel did not grant port access (errno of ioperm,
// and of the iopl fallback).
std::string PortAccessRefusal(int ioperm_errno, int iopl_errno);

PreflightFacts GatherPreflightFacts();

}  // namespace romsmith::host
