#include "app/model_twin.h"

#include <algorithm>

#include "machine/flash/chip_catalogue.h"

namespace romsmith::app {
namespace {

using dos_runtime::VirtualClock;

class ModelTwin final : public ChipTwin {
public:
    ModelTwin(std::unique_ptr<machine::FlashModel> model, HardwareAccess& hardware,
              std::unique_ptr<VirtualClock> own_clock)
        : model_(std::move(model)),
          hardware_(hardware),
          own_clock_(std::move(own_clock)),
          started_(std::chrono::steady_clock::now()),
          // A chip smaller than its span sits at the span's top.
          hole_(model_->DecodeSpan() - model_->Size()) {
        // The program opens the real chip's block locks before each erase
        // and program; the twin's registers are not on the bus, so its
        // blocks start open.
        for (size_t plane = 0; plane < model_->LockPlaneCount(); ++plane) {
            machine::FwhLockRegisters& locks = model_->LockPlane(plane);
            for (size_t unit = 0; unit < locks.Units().Count(); ++unit)
                locks.Write(locks.Units().At(unit).start + 2, 0);
        }
    }

    uint8_t ReadByte(ChipOffset offset) override {
        Follow();
        return model_->Read(hole_ + offset.value);
    }
    void WriteByte(ChipOffset offset, uint8_t value) override {
        Follow();
        model_->Write(hole_ + offset.value, value);
    }
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override {
        Follow();
        std::vector<uint8_t> bytes(count);
        model_->ReadBlock(hole_ + offset.value, bytes);
        hardware_.machine().WriteBlock(destination, bytes);
    }
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override {
        std::vector<uint8_t> bytes(count);
        hardware_.machine().ReadBlock(source, bytes);
        for (uint32_t i = 0; i < count; ++i) WriteByte(offset + i, bytes[i]);
    }
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override {
        Follow();
        std::vector<uint8_t> chip(count), memory(count);
        model_->ReadBlock(hole_ + offset.value, chip);
        hardware_.machine().ReadBlock(address, memory);
        return chip == memory;
    }
    std::vector<uint8_t> Contents() const override {
        std::span<const uint8_t> cells = model_->Contents();
        return {cells.begin(), cells.end()};
    }

private:
    // On a real machine the program's waits pass in host time: the twin's
    // erase and program operations take as long as on the chip.
    void Follow() {
        if (!own_clock_) return;
        auto elapsed = std::chrono::steady_clock::now() - started_;
        own_clock_->AdvanceTo(
            VirtualClock::Picoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * 1000);
    }

    std::unique_ptr<machine::FlashModel> model_;
    HardwareAccess& hardware_;
    std::unique_ptr<VirtualClock> own_clock_;
    std::chrono::steady_clock::time_point started_;
    uint32_t hole_;
};

}  // namespace

std::unique_ptr<ChipTwin> MakeModelTwin(uint16_t jedec_id, std::vector<uint8_t> contents,
                                        const machine::FlashFaults& faults, HardwareAccess& hardware,
                                        VirtualClock* clock) {
    std::unique_ptr<VirtualClock> own_clock;
    if (!clock) {
        own_clock = std::make_unique<VirtualClock>();
        clock = own_clock.get();
    }
    // The power of the machine, not of the twin, is what a profile cuts.
    machine::FlashFaults twin_faults = faults;
    twin_faults.power_fail_after_writes = 0;
    std::unique_ptr<machine::FlashModel> model = machine::MakeFlashModel(jedec_id, std::move(contents), twin_faults,
                                                                         *clock);
    if (!model) return nullptr;
    return std::make_unique<ModelTwin>(std::move(model), hardware, std::move(own_clock));
}

}  // namespace romsmith::app
