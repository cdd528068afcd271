/*
 * Checks the decisions made before native hardware access: whether the process may go ahead,
 * whether it may reboot the machine, and how a refusal is worded. The tests fill a PreflightFacts
 * with text in the form of Linux's proc and lockdown files and pass it to the checks, so the facts
 * under test don't depend on the privileges or kernel of the machine running them. Most cases
 * start from Facts, which passes when given a full capability set, and then alter what the case is
 * about. Refusals are matched by a key phrase, leaving the rest of the message free to change.
 */
#include "host/native/preflight.h"

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

namespace romsmith::host {
namespace {

// Only the CapEff value varies; CapPrm and CapBnd stay full. A parser that picked up a
// neighbouring line would therefore report a full set for Status("0000000000000000") instead of 0.
std::string Status(std::string_view cap_eff) {
    return "Name:\tromsmith\nUmask:\t0022\nState:\tR (running)\nCapInh:\t0000000000000000\n"
           "CapPrm:\t000001ffffffffff\nCapEff:\t" +
           std::string(cap_eff) + "\nCapBnd:\t000001ffffffffff\nNoNewPrivs:\t0\n";
}

// The securityfs line matters: with it present, an absent lockdown file means that the kernel has
// no lockdown support, not that the file is out of reach.
constexpr std::string_view kMounts =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "securityfs /sys/kernel/security securityfs rw,nosuid,nodev,noexec,relatime 0 0\n";

PreflightFacts Facts(std::string_view cap_eff, std::optional<std::string> lockdown = std::nullopt) {
    PreflightFacts facts;
    facts.process_status = Status(cap_eff);
    facts.lockdown = std::move(lockdown);
    facts.mounts = kMounts;
    facts.user_namespace = kInitialUserNamespace;
    facts.pid_namespace = kInitialPidNamespace;
    return facts;
}

TEST(NativePreflight, ReadsTheEffectiveCapabilitySet) {
    EXPECT_EQ(EffectiveCapabilities(Status("000001ffffffffff")), 0x1ffffffffffu);
    EXPECT_EQ(EffectiveCapabilities(Status("0000000000020000")), 0x20000u);
    EXPECT_EQ(EffectiveCapabilities(Status("0000000000000000")), 0u);
    // A full CapPrm must not stand in for the missing CapEff line.
    EXPECT_EQ(EffectiveCapabilities("Name:\tx\nCapPrm:\t000001ffffffffff\n"), std::nullopt);
    // Malformed or empty digits give nullopt, not 0, which keeps "could not tell" apart from "has
    // no capabilities".
    EXPECT_EQ(EffectiveCapabilities(Status("zz")), std::nullopt);
    EXPECT_EQ(EffectiveCapabilities(Status("")), std::nullopt);
}

TEST(NativePreflight, PassesOnlyWithCapSysRawio) {
    EXPECT_TRUE(CheckPreflight(Facts("000001ffffffffff")).ok());
    EXPECT_TRUE(CheckPreflight(Facts("0000000000020000")).ok());  // CAP_SYS_RAWIO alone
    // Everything but CAP_SYS_RAWIO (bit 17), as a capability-dropping
    // container gives root.
    const Result<void> refused = CheckPreflight(Facts("000001fffffdffff"));
    EXPECT_NE(refused.message().find("CAP_SYS_RAWIO"), std::string::npos) << refused.message();
    EXPECT_NE(CheckPreflight(Facts("0000000000000000")).message().find("CAP_SYS_RAWIO"), std::string::npos);

    // The refusal has to name CapEff, the line that was not found, rather than claim that a
    // capability is missing.
    PreflightFacts no_line;
    no_line.process_status = "Name:\tromsmith\n";
    const Result<void> unknown = CheckPreflight(no_line);
    EXPECT_FALSE(unknown.ok());
    EXPECT_NE(unknown.message().find("CapEff"), std::string::npos) << unknown.message();
}

TEST(NativePreflight, LockdownFileForms) {
    struct Case {
        std::optional<std::string> file;
        bool passes;
        // Passing rows use "", which find() locates at position 0 in any string, so the message
        // check below holds for them without a branch.
        const char* named;  // a word the refusal names
    };
    const Case cases[] = {
        {std::nullopt, true, ""},  // no lockdown support in the kernel
        {"[none] integrity confidentiality\n", true, ""},
        {"none [integrity] confidentiality\n", false, "integrity"},
        {"none integrity [confidentiality]\n", false, "confidentiality"},
        {"[integrity]\n", false, "integrity"},
        {"none integrity confidentiality\n", false, "lockdown"},  // no bracket: not understood
        {"", false, "lockdown"},
        {"[] none\n", false, "lockdown"},
    };
    for (const Case& c : cases) {
        // The capability set is full, so the lockdown text alone decides the result. An absent
        // file passes while an empty one refuses.
        const Result<void> refused = CheckPreflight(Facts("000001ffffffffff", c.file));
        EXPECT_EQ(refused.ok(), c.passes) << c.file.value_or("(absent)") << " -> " << refused.message();
        EXPECT_NE(refused.message().find(c.named), std::string::npos) << refused.message();
    }
}

TEST(NativePreflight, UnreadableLockdownFileRefuses) {
    PreflightFacts facts = Facts("000001ffffffffff");
    // The lockdown text is still nullopt, which would pass by itself; the flag must turn that same
    // absence into a refusal.
    facts.lockdown_unreadable = true;
    EXPECT_NE(CheckPreflight(facts).message().find("lockdown"), std::string::npos);
}

// An empty capability set and an active lockdown would each refuse alone, so this input shows
// which one gets reported.
TEST(NativePreflight, CapabilityIsCheckedBeforeLockdown) {
    // An unprivileged user on a locked-down kernel is told about the
    // capability first: that is the step the user can take.
    EXPECT_NE(CheckPreflight(Facts("0", "none [integrity] confidentiality")).message().find("CAP_SYS_RAWIO"),
              std::string::npos);
}

TEST(NativePreflight, OtherProcessorsAreRefused) {
    PreflightFacts facts = Facts("000001ffffffffff");
    facts.x86 = false;
    EXPECT_NE(CheckPreflight(facts).message().find("x86"), std::string::npos);
}

TEST(NativePreflight, WhereTheLockdownCannotBeReadOrTheCapabilityDoesNotReach) {
    struct Case {
        const char* what;
        // Edits a fresh baseline in place, so no row sees another row's changes.
        std::function<void(PreflightFacts&)> change;
        const char* named;  // empty: passes
    };
    const Case cases[] = {
        {"securityfs not mounted", [](PreflightFacts& f) { f.mounts = "sysfs /sys sysfs rw 0 0\n"; },
         "mount -t securityfs"},
        {"securityfs mounted, no lockdown in the kernel", [](PreflightFacts&) {}, ""},
        {"securityfs not mounted but the file read",
         [](PreflightFacts& f) {
             // With the file's content at hand, the missing securityfs mount must no longer cause
             // a refusal.
             f.mounts.clear();
             f.lockdown = "[none] integrity confidentiality\n";
         },
         ""},
        {"a container's user namespace", [](PreflightFacts& f) { f.user_namespace = "user:[4026532451]"; },
         "only inside a user namespace"},
        {"namespace link unreadable", [](PreflightFacts& f) { f.user_namespace.clear(); }, ""},
    };
    for (const Case& c : cases) {
        PreflightFacts facts = Facts("000001ffffffffff");
        c.change(facts);
        const Result<void> refused = CheckPreflight(facts);
        // Tests for the terminating NUL, that is, an empty string.
        if (*c.named == 0) {
            EXPECT_TRUE(refused.ok()) << c.what << ": " << refused.message();
        } else {
            EXPECT_NE(refused.message().find(c.named), std::string::npos) << c.what << ": " << refused.message();
        }
    }
}

TEST(NativePreflight, RebootNeedsCapSysBootAndTheMachinesPidNamespace) {
    struct Case {
        std::string_view cap_eff;
        std::string_view pid_namespace;
        const char* named;  // empty: may reboot
    };
    // CAP_SYS_BOOT is bit 22, and 1 << 22 is 0x400000; clearing it from 0x1ffffffffff gives the
    // 0x1ffffbfffff of the third row. An empty PID namespace refuses here, whereas CheckPreflight
    // lets an empty user namespace pass.
    const Case cases[] = {
        {"000001ffffffffff", kInitialPidNamespace, ""},
        {"0000000000400000", kInitialPidNamespace, ""},  // CAP_SYS_BOOT alone
        {"000001ffffbfffff", kInitialPidNamespace, "CAP_SYS_BOOT"},
        {"000001ffffffffff", "pid:[4026532453]", "PID namespace of its own"},
        {"000001ffffffffff", "", "PID namespace"},
    };
    for (const Case& c : cases) {
        PreflightFacts facts = Facts(c.cap_eff);
        facts.pid_namespace = c.pid_namespace;
        const Result<void> refused = CheckReboot(facts);
        if (*c.named == 0) {
            EXPECT_TRUE(refused.ok()) << c.cap_eff << ": " << refused.message();
        } else {
            EXPECT_NE(refused.message().find(c.named), std::string::npos) << c.cap_eff << ": " << refused.message();
        }
    }
}

// Each message is also checked for the absence of the other's hint, so ENOSYS can't send the user
// after a container, nor EPERM after a kernel option.
TEST(NativePreflight, PortAccessRefusalNamesTheCause) {
    const std::string no_support = PortAccessRefusal(ENOSYS, ENOSYS);
    EXPECT_NE(no_support.find("CONFIG_X86_IOPL_IOPERM"), std::string::npos) << no_support;
    const std::string denied = PortAccessRefusal(EPERM, EPERM);
    EXPECT_NE(denied.find("port access"), std::string::npos);
    EXPECT_EQ(denied.find("CONFIG_X86_IOPL_IOPERM"), std::string::npos);
    EXPECT_NE(denied.find("lockdown or a container"), std::string::npos) << denied;
    EXPECT_EQ(no_support.find("lockdown or a container"), std::string::npos);
}

}  // namespace
}  // namespace romsmith::host
