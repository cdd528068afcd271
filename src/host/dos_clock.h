#pragma once
// The DOS date and time services, answered from the host's clock in local
// time, as DOS keeps the clock.
#include <cstdint>
#include <ctime>

namespace romsmith::host {

struct DosTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t hundredths = 0;
    bool operator==(const DosTime&) const = default;
};

struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t day_of_week = 2;  // 0 = Sunday
    bool operator==(const DosDate&) const = default;
};

DosTime CurrentDosTime();
DosDate CurrentDosDate();

// The conversions behind the two, for a broken-down local time.
DosTime ToDosTime(const std::tm& local, long nanoseconds);
DosDate ToDosDate(const std::tm& local);

}  // namespace romsmith::host
