/*
 * Models the PC's interval timer and speaker without ticking: a channel stores when it started and
 * from what value, and counts and output levels are computed from the elapsed time when asked. A
 * control word stops a channel, and a complete count or a gate change starts it again. PitSpeaker
 * routes port accesses to its three channels, and after each write it handles, it checks whether
 * channel 2 is audible, turning changes into tone records and listener events.
 */
#include "machine/pit_speaker.h"

#include "platform/wide_unsigned.h"

namespace romsmith::machine {

namespace {
constexpr Picoseconds kPerSecond = 1'000'000'000'000ull;
// Channel 1 refreshes DRAM every 18 input clocks; port 61h bit 4 follows it.
constexpr uint64_t kRefreshCount = 18;

// Rounds down to whole input clocks. The product needs the wide type: at the PC's rate of about
// 1.19 MHz it outgrows 64 bits after some 15 seconds of picoseconds.
uint64_t TicksBetween(Picoseconds from, Picoseconds to) {
    if (to <= from) return 0;
    return uint64_t(WideUnsigned(to - from) * PitChannel::kInputHz / kPerSecond);
}
}  // namespace

// --- PitChannel ---------------------------------------------------------------

uint64_t PitChannel::Ticks(Picoseconds now) const { return TicksBetween(start_, now); }

uint16_t PitChannel::Value(Picoseconds now) const {
    if (!running_) return held_;
    const uint64_t k = Ticks(now);
    switch (mode_) {
        case 0:
        case 1:
        case 4:
        // Counting goes on past zero and wraps at 16 bits: a start value of 3 reads FFFEh after
        // five clocks.
        case 5: return uint16_t(start_value_ - k);
        // A reload of 18 reads 18 down to 1 and then 18 again, never 0. A reload of 65536 reads as
        // 0 at the start of its period.
        case 2: return uint16_t(reload_ - k % reload_);
        case 3: {
            // Counts down by two, twice per period.
            const uint32_t even = reload_ >= 2 ? reload_ & ~1u : 2;
            // A reload of 6 gives a half of 3 and reads 6, 4, 2, 6, 4, 2. The minimum of 2 above
            // keeps this from being 0 and the modulo from dividing by it.
            const uint64_t half = even / 2;
            return uint16_t(even - 2 * (k % half));
        }
    }
    return held_;
}

bool PitChannel::Output(Picoseconds now) const {
    switch (mode_) {
        case 0:
            if (!has_count_) return false;
            // Low until the count runs out, then high; terminal_ preserves that level while the
            // channel is suspended.
            return terminal_ || (running_ && Ticks(now) >= start_value_);
        case 1: return !running_ || terminal_ || Ticks(now) >= start_value_;
        case 2: return !running_ || Ticks(now) % reload_ != reload_ - 1;
        // An odd reload gives the extra clock to the high half: 7 is high for 4 clocks and low for
        // 3.
        case 3: return !running_ || Ticks(now) % reload_ < (reload_ + 1) / 2;
        case 4:
        case 5: return !running_ || Ticks(now) != start_value_;
    }
    return true;
}

void PitChannel::Start(uint32_t start_value, Picoseconds now) {
    running_ = true;
    start_ = now;
    start_value_ = start_value;
}

void PitChannel::Suspend(Picoseconds now) {
    if (!running_) return;
    // The level and the count must be taken while running_ is still true, since Output and Value
    // both depend on it.
    if (mode_ == 0 || mode_ == 1) terminal_ = Output(now);
    held_ = Value(now);
    running_ = false;
}

void PitChannel::Control(uint8_t word, Picoseconds now) {
    // Must come before the mode changes, so the count is frozen by the rules of the mode it was
    // running in.
    Suspend(now);
    access_ = (word >> 4) & 3;
    mode_ = (word >> 1) & 7;
    if (mode_ > 5) mode_ -= 4;  // 6 and 7 are aliases of 2 and 3
    bcd_ = (word & 1) != 0;
    has_count_ = false;
    null_count_ = true;
    terminal_ = false;
    write_low_next_ = true;
    read_low_next_ = true;
    latched_.reset();
    status_.reset();
}

void PitChannel::WriteCount(uint8_t byte, Picoseconds now) {
    switch (access_) {
        // With a single-byte access mode the other half of the count is zero, so 12h written as a
        // high byte means 1200h.
        case 1: Load(byte, now); return;
        case 2: Load(uint32_t(byte) << 8, now); return;
        default:
            if (write_low_next_) {
                low_byte_ = byte;
                write_low_next_ = false;
                // Mode 0 stops counting between the two bytes.
                if (mode_ == 0) Suspend(now);
                return;
            }
            write_low_next_ = true;
            Load(low_byte_ | uint32_t(byte) << 8, now);
            return;
    }
}

void PitChannel::Load(uint32_t count, Picoseconds now) {
    reload_ = count == 0 ? 65536 : count;
    has_count_ = true;
    null_count_ = false;
    switch (mode_) {
        case 0:
        case 4:
            terminal_ = false;
            if (gate_) {
                Start(reload_, now);
            } else {
                running_ = false;
                // A count of 65536 is held as 0 here; SetGate turns it back into 65536 when the
                // gate rises.
                held_ = uint16_t(reload_);
            }
            return;
        case 1:
        case 5:
            // Waits for a rising edge of the gate.
            return;
        case 2:
        case 3:
            if (gate_) Start(reload_, now);
            return;
    }
}

void PitChannel::SetGate(bool high, Picoseconds now) {
    if (high == gate_) return;
    gate_ = high;
    // Without a count there is nothing to start; the gate level is only remembered for the next
    // Load.
    if (!has_count_) return;
    switch (mode_) {
        case 0:
        case 4:
            if (high) {
                Start(held_ == 0 ? 65536 : held_, now);
            } else {
                Suspend(now);
            }
            return;
        case 1:
        case 5:
            if (high) {
                terminal_ = false;
                Start(reload_, now);
            }
            return;
        case 2:
        case 3:
            if (high) {
                // Restarts from the full reload, whereas modes 0 and 4 resume from the held count.
                Start(reload_, now);
            } else {
                Suspend(now);
            }
            return;
    }
}

void PitChannel::LatchCount(Picoseconds now) {
    // A second latch command does not replace a count that has not been fully read.
    if (!latched_) latched_ = Value(now);
}

void PitChannel::LatchStatus(Picoseconds now) {
    if (status_) return;
    // A loaded channel in mode 3 with two-byte access and its output high reports B6h.
    status_ = uint8_t((Output(now) ? 0x80 : 0) | (null_count_ ? 0x40 : 0) | access_ << 4 | mode_ << 1 | (bcd_ ? 1 : 0));
}

uint8_t PitChannel::Read(Picoseconds now) {
    // A latched status is returned before any count and leaves the low/high byte order untouched.
    if (status_) {
        const uint8_t s = *status_;
        status_.reset();
        return s;
    }
    const uint16_t value = latched_ ? *latched_ : Value(now);
    switch (access_) {
        case 1: latched_.reset(); return uint8_t(value);
        case 2: latched_.reset(); return uint8_t(value >> 8);
        default:
            if (read_low_next_) {
                // The latch stays until the high byte is read, so both halves come from the same
                // moment.
                read_low_next_ = false;
                return uint8_t(value);
            }
            read_low_next_ = true;
            latched_.reset();
            return uint8_t(value >> 8);
    }
}

// --- PitSpeaker ---------------------------------------------------------------

PitSpeaker::PitSpeaker(dos_runtime::VirtualClock& clock) : clock_(clock) {
    // As the BIOS leaves them: the system tick (mode 3, 65536) and refresh
    // (mode 2, 18), both running since power-on. Channel 2 is not set up.
    channels_[0].Control(0x36, 0);
    channels_[0].WriteCount(0, 0);
    channels_[0].WriteCount(0, 0);
    channels_[1].Control(0x54, 0);
    channels_[1].WriteCount(kRefreshCount, 0);
    channels_[2].SetGate(false, 0);
}

uint8_t PitSpeaker::In8(uint16_t port) {
    const Picoseconds now = clock_.Now();
    switch (port) {
        case 0x40:
        case 0x41:
        case 0x42: return channels_[port - 0x40].Read(now);
        case 0x61: {
            // Low for clocks 0-17, high for 18-35, and so on, counted from time zero rather than
            // from channel 1's registers.
            const bool refresh = (TicksBetween(0, now) / kRefreshCount) & 1;
            return (port61_ & 0x0F) | (refresh ? 0x10 : 0) | (channels_[2].Output(now) ? 0x20 : 0);
        }
        default: return 0xFF;  // the control port cannot be read
    }
}

void PitSpeaker::Out8(uint16_t port, uint8_t value) {
    const Picoseconds now = clock_.Now();
    const uint8_t byte = uint8_t(value);
    switch (port) {
        case 0x40:
        case 0x41:
        case 0x42: channels_[port - 0x40].WriteCount(byte, now); break;
        case 0x43: {
            const unsigned select = byte >> 6;
            if (select == 3) {
                // Read-back: bit 5 low latches counts, bit 4 low status.
                for (unsigned n = 0; n < 3; ++n) {
                    // Bits 1-3 select channels 0-2, so C2h latches both count and status of
                    // channel 0.
                    if (!(byte & (2u << n))) continue;
                    if (!(byte & 0x20)) channels_[n].LatchCount(now);
                    if (!(byte & 0x10)) channels_[n].LatchStatus(now);
                }
            } else if ((byte & 0x30) == 0) {
                channels_[select].LatchCount(now);
            } else {
                channels_[select].Control(byte, now);
            }
            break;
        }
        case 0x61:
            port61_ = byte & 0x0F;
            channels_[2].SetGate(byte & 1, now);
            break;
        default: return;
    }
    UpdateSpeaker();
}

void PitSpeaker::UpdateSpeaker() {
    const Picoseconds now = clock_.Now();
    const PitChannel& timer = channels_[2];
    const bool on = (port61_ & 3) == 3 && timer.Running();
    // Rounded to the nearest hertz: at 1,193,182 Hz a reload of 2712 gives 440, where truncation
    // would give 439. The division happens only while the channel runs, when the reload is at
    // least 1.
    const uint32_t frequency = on ? uint32_t((PitChannel::kInputHz + timer.Reload() / 2) / timer.Reload()) : 0;
    const bool was_on = sounding_.has_value();
    // Rewriting the same pitch continues the current tone instead of splitting it.
    if (was_on && on && sounding_->frequency_hz == frequency) return;
    if (!was_on && !on) return;

    if (was_on) {
        sounding_->duration = now - sounding_->start;
        tones_.push_back(*sounding_);
        sounding_.reset();
    }
    if (on) sounding_ = Tone{frequency, now, 0};
    // A change of pitch sends one event with the new frequency, with no separate off event in
    // between.
    if (listener_) listener_(SpeakerEvent{on, frequency, now});
}

std::vector<Tone> PitSpeaker::Tones() const {
    std::vector<Tone> all = tones_;
    if (sounding_) {
        // The tone still sounding is added as a copy that lasts until now, so the open record
        // keeps running.
        Tone current = *sounding_;
        current.duration = clock_.Now() - current.start;
        all.push_back(current);
    }
    return all;
}

}  // namespace romsmith::machine
