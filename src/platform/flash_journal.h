#pragma once
// The flash journal: before a flash writes the first byte, an entry names
// what is being written where and which archive holds the chip as it was;
// a flash that ends with the chip verified marks it finished. An entry left
// unfinished is a flash that a power cut, a kill or a crash broke off, and
// the next run on the same machine is told of it first. (Not the journal of
// the emulated machine's state write-back: that one is about its files.)
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace romsmith {

struct FlashRecord {
    std::string target;  // "system", "pci-BB-DD-F" or "ct", as archive names carry it
    uint16_t chip_id = 0;
    std::string chip_name;  // maker and part, as the chip row names them
    uint32_t chip_size = 0;
    std::string image;  // the file flashed (its whole path), or what in memory was
    uint32_t image_size = 0;
    uint32_t image_crc32 = 0;
    std::string archive;  // the archive holding the chip as it was; empty: none was taken
    // Filled by the journal: when the flash began (local time,
    // "2027-01-03 14:20:05") and the entry's own file.
    std::string started;
    std::string entry;
};

class FlashJournal {
public:
    virtual ~FlashJournal() = default;
    // The entries of this machine found unfinished at the start, oldest first.
    virtual const std::vector<FlashRecord>& Unfinished() const = 0;
    // One line for each entry found that could not be read whole and was
    // ignored.
    virtual const std::vector<std::string>& Notes() const = 0;
    // Writes the entry of a flash about to begin, complete or not at all;
    // the record as written (its start time and entry filled in).
    virtual Result<FlashRecord> Begin(const FlashRecord& record) = 0;
    // Marks the entry finished: the chip it names now verifies.
    virtual Result<void> Finish(const std::string& entry) = 0;
};

}  // namespace romsmith
