/*
 * Turns traced bus accesses and waits into text lines, gathers them in a buffer and writes it to a
 * stream once it holds 64 KB. The recording calls do nothing while no output is set; otherwise
 * they format a line locally and hand it to Append. Since the destructor flushes too, the stream
 * must outlive the trace or be replaced first.
 */
#include "machine/bus_trace.h"

#include <cinttypes>
#include <cstdio>

namespace romsmith::machine {

namespace {
constexpr size_t kFlushThreshold = 1 << 16;
}

BusTrace::~BusTrace() { Flush(); }

void BusTrace::SetOutput(std::ostream* out) {
    // Lines gathered for the old stream must reach it before the switch.
    Flush();
    out_ = out;
}

void BusTrace::Port(PortAccess kind, uint16_t port, uint32_t value, unsigned width) {
    if (!out_) return;
    const char* name = kind == PortAccess::In ? "IN" : "OUT";
    char line[32];
    // Two hex digits per byte of width: a 2-byte write of 1234h to port CF8h gives "OUT16 0CF8
    // 1234".
    int n = std::snprintf(line, sizeof line, "%s%u %04X %0*" PRIX32 "\n", name, width * 8,
                          unsigned(port), int(width * 2), value);
    Append(line, size_t(n));
}

void BusTrace::Memory(MemoryAccess kind, uint32_t address, uint8_t value) {
    if (!out_) return;
    char line[32];
    int n = std::snprintf(line, sizeof line, "%s %08" PRIX32 " %02X\n",
                          kind == MemoryAccess::Read ? "MR8" : "MW8", address, unsigned(value));
    Append(line, size_t(n));
}

void BusTrace::Block(MemoryAccess kind, uint32_t address, uint32_t length) {
    if (!out_) return;
    char line[32];
    int n = std::snprintf(line, sizeof line, "%s %08" PRIX32 " %08" PRIX32 "\n",
                          kind == MemoryAccess::Read ? "MRB" : "MWB", address, length);
    Append(line, size_t(n));
}

void BusTrace::Wait(uint64_t microseconds) {
    if (!out_) return;
    char line[32];
    int n = std::snprintf(line, sizeof line, "WAIT %" PRIu64 "\n", microseconds);
    Append(line, size_t(n));
}

void BusTrace::Append(const char* line, size_t length) {
    buffer_.append(line, length);
    if (buffer_.size() >= kFlushThreshold) Flush();
}

void BusTrace::Flush() {
    if (out_ && !buffer_.empty()) {
        out_->write(buffer_.data(), std::streamsize(buffer_.size()));
        out_->flush();
    }
    buffer_.clear();
}

}  // namespace romsmith::machine
