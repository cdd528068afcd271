#pragma once
// The 8254 programmable interval timer (ports 40h-43h) and port 61h with
// the speaker. The timer's input clock is 1 193 182 Hz of virtual time;
// counts are worked out from the clock when read, so nothing ticks in the
// background.
//
// Modelled: control words, latch and read-back commands, low/high/both byte
// access with the read and write flip-flops, modes 0 to 5 with the gate
// (channel 2 gated by port 61h bit 0, the others always high), the output
// of channel 2 on port 61h bit 5 and the refresh toggle on bit 4. Counting
// is binary (the BCD bit is kept and reported, not used). A new count in
// modes 2 and 3 takes effect at once rather than at the end of the period.
//
// The speaker sounds while port 61h bits 0 and 1 are both set and channel 2
// runs; each tone is recorded and reported to an optional listener.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dos_runtime/isa_device.h"
#include "dos_runtime/virtual_clock.h"

namespace romsmith::machine {

using Picoseconds = dos_runtime::VirtualClock::Picoseconds;

class PitChannel {
public:
    static constexpr uint64_t kInputHz = 1'193'182;

    // The control word for this channel with a non-zero access field.
    void Control(uint8_t word, Picoseconds now);
    void WriteCount(uint8_t byte, Picoseconds now);
    void SetGate(bool high, Picoseconds now);
    void LatchCount(Picoseconds now);
    void LatchStatus(Picoseconds now);
    uint8_t Read(Picoseconds now);

    bool Output(Picoseconds now) const;
    bool Running() const { return running_; }
    uint8_t Mode() const { return mode_; }
    uint32_t Reload() const { return reload_; }  // 1 .. 65536

private:
    uint64_t Ticks(Picoseconds now) const;
    uint16_t Value(Picoseconds now) const;
    void Load(uint32_t count, Picoseconds now);
    void Start(uint32_t start_value, Picoseconds now);
    void Suspend(Picoseconds now);

    uint8_t mode_ = 0;
    uint8_t access_ = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool bcd_ = false;
    bool gate_ = true;
    uint32_t reload_ = 65536;
    bool has_count_ = false;
    bool null_count_ = true;

    bool running_ = false;
    Picoseconds start_ = 0;
    uint32_t start_value_ = 65536;
    uint16_t held_ = 0;
    bool terminal_ = false;  // modes 0 and 1: terminal count reached

    bool write_low_next_ = true;
    uint8_t low_byte_ = 0;
    bool read_low_next_ = true;
    std::optional<uint16_t> latched_;
    std::optional<uint8_t> status_;
};

struct Tone {
    uint32_t frequency_hz = 0;
    Picoseconds start = 0;
    Picoseconds duration = 0;
    bool operator==(const Tone&) const = default;
};

struct SpeakerEvent {
    bool on = false;
    uint32_t frequency_hz = 0;  // while on
    Picoseconds at = 0;
};

class PitSpeaker final : public dos_runtime::IsaDevice {
public:
    explicit PitSpeaker(dos_runtime::VirtualClock& clock);

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

    void SetListener(std::function<void(const SpeakerEvent&)> listener) { listener_ = std::move(listener); }
    // Finished tones, and the one sounding now up to the present.
    std::vector<Tone> Tones() const;
    const PitChannel& Channel(unsigned n) const { return channels_[n]; }

private:
    void UpdateSpeaker();

    dos_runtime::VirtualClock& clock_;
    std::array<PitChannel, 3> channels_;
    uint8_t port61_ = 0;
    std::vector<Tone> tones_;
    std::optional<Tone> sounding_;
    std::function<void(const SpeakerEvent&)> listener_;
};

}  // namespace romsmith::machine
