/*
 * Turns bus accesses and program waits into text lines, gathers them in a string and hands that to
 * the output stream in large pieces. Each recording call returns at once while no stream is set;
 * otherwise it builds its line in a small stack array and passes it to Append, which flushes once
 * the buffer reaches the threshold. Buffered text reaches the stream only through Flush, so a
 * stream must stay alive until it has been replaced or the trace is destroyed.
 */
#include "dos_runtime/bus_trace.h"

namespace romsmith::dos_runtime {

namespace {
constexpr size_t kFlushThreshold = 1 << 16;

// The lines are formatted by hand: a flash traces millions of them, and a
// formatted print of each took most of a traced run's time.
char* PutText(char* out, const char* text) {
    while (*text) *out++ = *text++;
    return out;
}

// Fills the field from its right end, so small values get leading zeros and digits beyond the
// width are dropped: 0x3F8 in 4 digits gives 03F8.
char* PutHex(char* out, uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    return out + digits;
}

char* PutDecimal(char* out, uint64_t value) {
    // The largest 64-bit value has 20 decimal digits.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

}  // namespace

BusTrace::~BusTrace() {
    Flush();
    for (TraceSwitchListener* listener : switch_listeners_) listener->TraceDestroyed();
}

void BusTrace::SetOutput(std::ostream* out) {
    // Must come before out_ changes, or lines gathered for the old stream would land in the new
    // one.
    Flush();
    out_ = out;
    for (TraceSwitchListener* listener : switch_listeners_) listener->TracingSwitched();
}

void BusTrace::Port(PortAccess kind, uint16_t port, uint32_t value, unsigned width) {
    if (!out_) return;
    char line[32];
    char* end = PutText(line, kind == PortAccess::In ? "IN" : "OUT");
    end = PutText(end, width == 1 ? "8 " : width == 2 ? "16 " : "32 ");
    end = PutHex(end, port, 4);
    *end++ = ' ';
    // Two digits per byte, so the longest line (OUT32) takes 20 of the 32 characters.
    end = PutHex(end, value, int(width * 2));
    *end++ = '\n';
    Append(line, size_t(end - line));
}

void BusTrace::Memory(MemoryAccess kind, uint32_t address, uint8_t value) {
    if (!out_) return;
    char line[32];
    char* end = PutText(line, kind == MemoryAccess::Read ? "MR8 " : "MW8 ");
    end = PutHex(end, address, 8);
    *end++ = ' ';
    end = PutHex(end, value, 2);
    *end++ = '\n';
    Append(line, size_t(end - line));
}

void BusTrace::Block(MemoryAccess kind, uint32_t address, uint32_t length) {
    if (!out_) return;
    char line[32];
    char* end = PutText(line, kind == MemoryAccess::Read ? "MRB " : "MWB ");
    end = PutHex(end, address, 8);
    *end++ = ' ';
    end = PutHex(end, length, 8);
    *end++ = '\n';
    Append(line, size_t(end - line));
}

void BusTrace::Wait(uint64_t microseconds) {
    if (!out_) return;
    char line[32];
    char* end = PutDecimal(PutText(line, "WAIT "), microseconds);
    *end++ = '\n';
    Append(line, size_t(end - line));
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

}  // namespace romsmith::dos_runtime
