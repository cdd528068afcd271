#pragma once
// Waits on the real machine. The DOS program timed its waits on the
// time-stamp counter or a calibrated loop; under Linux the monotonic clock
// is the one measure that neither frequency changes nor migration between
// processors can shorten, so every wait spins on it until its deadline has
// been reached (a wait may run long when the process is preempted, never
// short).
#include <cstdint>

namespace romsmith::host {

using NanosecondClock = uint64_t (*)();

// CLOCK_MONOTONIC in nanoseconds.
uint64_t MonotonicNanoseconds();

// Returns once clock() has reached deadline.
void SpinUntil(uint64_t deadline, NanosecondClock clock = MonotonicNanoseconds);
void SpinFor(uint64_t nanoseconds, NanosecondClock clock = MonotonicNanoseconds);

}  // namespace romsmith::host
