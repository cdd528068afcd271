#include "host/dos_clock.h"

#include <time.h>

namespace romsmith::host {
namespace {

std::tm LocalNow(long* nanoseconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    if (nanoseconds != nullptr) *nanoseconds = now.tv_nsec;
    return local;
}

}  // namespace

DosTime ToDosTime(const std::tm& local, long nanoseconds) {
    // A leap second (60) is shown as 59, since DOS has no place for it.
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return DosTime{uint8_t(local.tm_hour), uint8_t(local.tm_min), uint8_t(seconds), uint8_t(nanoseconds / 10'000'000)};
}

// A std::tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
DosDate ToDosDate(const std::tm& local) {
    return DosDate{uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday),
                   uint8_t(local.tm_wday)};
}

DosTime CurrentDosTime() {
    long nanoseconds = 0;
    const std::tm local = LocalNow(&nanoseconds);
    return ToDosTime(local, nanoseconds);
}

DosDate CurrentDosDate() { return ToDosDate(LocalNow(nullptr)); }

}  // namespace romsmith::host
