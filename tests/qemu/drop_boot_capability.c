/* The QEMU guest's helper: runs a program without CAP_SYS_BOOT.
 *
 *   drop_boot_capability PROGRAM [ARGUMENT...]
 *
 * Drops the capability from the bounding set (so no exec can give it back,
 * not even root's), then from the permitted, effective and inheritable
 * sets, checks that the process no longer holds it, and execs PROGRAM.
 * Exits 125 when a step fails, 127 when PROGRAM cannot be run. */
#include <errno.h>
#include <linux/capability.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

static int fail(const char* step) {
    fprintf(stderr, "drop_boot_capability: %s: %s\n", step, strerror(errno));
    return 125;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: drop_boot_capability PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_BOOT, 0, 0, 0) != 0) return fail("PR_CAPBSET_DROP");

    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    memset(data, 0, sizeof data);
    if (syscall(SYS_capget, &header, data) != 0) return fail("capget");
    const unsigned word = CAP_TO_INDEX(CAP_SYS_BOOT);
    const __u32 bit = CAP_TO_MASK(CAP_SYS_BOOT);
    data[word].permitted &= ~bit;
    data[word].effective &= ~bit;
    data[word].inheritable &= ~bit;
    if (syscall(SYS_capset, &header, data) != 0) return fail("capset");

    memset(data, 0, sizeof data);
    if (syscall(SYS_capget, &header, data) != 0) return fail("capget");
    if ((data[word].permitted | data[word].effective) & bit) {
        fprintf(stderr, "drop_boot_capability: CAP_SYS_BOOT is still held\n");
        return 125;
    }
    if (prctl(PR_CAPBSET_READ, CAP_SYS_BOOT, 0, 0, 0) != 0) {
        fprintf(stderr, "drop_boot_capability: CAP_SYS_BOOT is still in the bounding set\n");
        return 125;
    }
    execv(argv[1], argv + 1);
    fprintf(stderr, "drop_boot_capability: %s: %s\n", argv[1], strerror(errno));
    return 127;
}
