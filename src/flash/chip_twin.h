#pragma once
// A stand-in for the detected chip: a route that answers every bus cycle as
// the chip would, from a model of the same part holding the contents read
// from the real chip, so a whole operation can run without writing the real
// chip. Whoever can build chip models supplies the factory.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "flash/flash_bus.h"
#include "platform/hardware_access.h"

namespace romsmith {

class ChipTwin : public FlashRoute {
public:
    // The model's cells: what the chip would now hold.
    virtual std::vector<uint8_t> Contents() const = 0;
};

// The twin of the chip with the JEDEC id (maker code << 8 | device code),
// holding contents; block transfers move memory through hardware. nullptr
// when no model of that chip exists.
using ChipTwinFactory = std::function<std::unique_ptr<ChipTwin>(uint16_t jedec_id, std::vector<uint8_t> contents,
                                                                HardwareAccess& hardware)>;

}  // namespace romsmith
