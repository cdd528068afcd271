#include "host/native/busy_wait.h"

#include <time.h>

namespace romsmith::host {

uint64_t MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

void SpinUntil(uint64_t deadline, NanosecondClock clock) {
    while (clock() < deadline) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

void SpinFor(uint64_t nanoseconds, NanosecondClock clock) {
    const uint64_t start = clock();
    // A deadline past the counter's range waits until the counter gets there.
    const uint64_t deadline = start + nanoseconds < start ? UINT64_MAX : start + nanoseconds;
    SpinUntil(deadline, clock);
}

}  // namespace romsmith::host
