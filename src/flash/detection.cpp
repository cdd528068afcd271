#include "flash/detection.h"

namespace romsmith {
namespace {

constexpr ChipOffset kMakerCodeAt{0x000};
constexpr ChipOffset kDeviceCodeAt{0x001};
// Where a chip that answers with the continuation code shows its real code.
constexpr ChipOffset kContinuedMakerCodeAt{0x100};
constexpr ChipOffset kContinuedDeviceCodeAt{0x101};
constexpr uint8_t kContinuationCode = 0x7F;
constexpr uint8_t kMacronix = 0xC2;
constexpr uint8_t kNoCode = 0xFF;

// The chip ends at FFFFFFFFh.
constexpr PhysAddr TopOf4Gb(uint32_t size) { return PhysAddr(0u - size); }

struct IdCodes {
    uint8_t Maker;
    uint8_t Device;
    // What offsets 0 and 1 showed in ID mode, before a continuation code was
    // followed: the bytes to hold against the array.
    uint8_t AtZero;
    uint8_t AtOne;
};

IdCodes ReadIdCodes(FlashBus& bus, IdEntryMethod method) {
    Machine& machine = bus.Hardware().machine();
    // No interrupt handler may read the ROM while it shows codes instead of
    // its contents.
    machine.DisableInterrupts();
    EnterIdMode(bus, method);
    const uint8_t at_zero = bus.ReadByte(kMakerCodeAt);
    uint8_t maker = at_zero;
    if (maker == kContinuationCode) maker = bus.ReadByte(kContinuedMakerCodeAt);
    if (maker == kMacronix) {
        // Macronix parts want a fresh entry before the device code is read.
        ExitIdMode(bus);
        EnterIdMode(bus, method);
    }
    const uint8_t at_one = bus.ReadByte(kDeviceCodeAt);
    uint8_t device = at_one;
    if (device == kContinuationCode) device = bus.ReadByte(kContinuedDeviceCodeAt);
    ExitIdMode(bus);
    machine.EnableInterrupts();
    return IdCodes{maker, device, at_zero, at_one};
}

}  // namespace

bool DetectPass(FlashEngine& engine, IdEntryMethod method) {
    engine.LogLine("DetectLoop");
    FlashBus& bus = engine.Bus;
    for (unsigned n = engine.Windows.Low; n <= engine.Windows.High; ++n) {
        if (n > 0) bus.SetChipBase(TopOf4Gb(1u << n));
        const uint8_t array0 = bus.ReadByte(kMakerCodeAt);
        const uint8_t array1 = bus.ReadByte(kDeviceCodeAt);
        const IdCodes codes = ReadIdCodes(bus, method);
        // Offsets 0 and 1 still show the array: the chip never entered ID
        // mode. The codes taken from 100h and 101h after a 7Fh are not held
        // against bytes 0 and 1, or array data that happens to hold 7Fh at 0
        // would pass for a chip's codes.
        if (codes.AtZero == array0 && codes.AtOne == array1) continue;
        if (!HasOddParity(codes.Maker)) continue;
        engine.Ids.MakerId = codes.Maker;
        engine.Ids.DeviceId = codes.Device;
        if (engine.Registry.FindChip(codes.Maker, codes.Device, engine.Chip) == nullptr) continue;
        // The chip's true size decides its place, not the window that found it.
        if (n > 0) bus.SetChipBase(TopOf4Gb(engine.Chip.SizeBytes()));
        return true;
    }
    return false;
}

const FlashChip* DetectChip(FlashEngine& engine) {
    engine.LogLine("Beginning Flash ROM detection...");
    engine.Ids = DetectedIds{kNoCode, kNoCode, kNoCode, kNoCode};
    engine.Status = WriteStatus::NoFailure;
    engine.Chip = FlashChip{};
    engine.Windows = engine.Bus.ChipPlaced() ? WindowRange{0, 0}
                                             : WindowRange{kFirstWindowExponent, kLastWindowExponent};
    bool found = DetectPass(engine, IdEntryMethod::SoftwareId);
    if (!found) {
        if (engine.Ids.MakerId != kNoCode) {
            engine.Ids.FirstMethodMakerId = engine.Ids.MakerId;
            engine.Ids.FirstMethodDeviceId = engine.Ids.DeviceId;
        }
        found = DetectPass(engine, IdEntryMethod::Autoselect);
    }
    if (found) {
        engine.LargeChip = engine.Chip.LargeChip();
    } else {
        engine.Registry.ClearCurrent();
        engine.Status = WriteStatus::NoChip;
    }
    engine.LogLine("Flash ROM detection complete");
    return found ? &engine.Chip : nullptr;
}

const FlashChip* ForceChip(FlashEngine& engine, uint8_t maker_code, uint8_t device_code) {
    const bool found = engine.Registry.FindChip(maker_code, device_code, engine.Chip) != nullptr;
    engine.Status = found ? WriteStatus::NoFailure : WriteStatus::NoChip;
    if (!engine.Bus.ChipPlaced()) engine.Bus.SetChipBase(TopOf4Gb(engine.Chip.SizeBytes()));
    engine.LargeChip = engine.Chip.LargeChip();
    return found ? &engine.Chip : nullptr;
}

}  // namespace romsmith
