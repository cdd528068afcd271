#pragma once
// The bus trace: one text line per access that leaves the processor for
// something other than RAM (ports, device memory, unbacked memory) and one
// per program wait. Lines are collected in a buffer and written in large
// pieces, since a flash run produces millions of them.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace romsmith::dos_runtime {

enum class PortAccess { In, Out };
enum class MemoryAccess { Read, Write };

// Told whenever tracing is switched on or off, and when the trace goes.
class TraceSwitchListener {
public:
    virtual void TracingSwitched() = 0;
    virtual void TraceDestroyed() = 0;

protected:
    ~TraceSwitchListener() = default;
};

class BusTrace {
public:
    BusTrace() = default;
    BusTrace(const BusTrace&) = delete;
    BusTrace& operator=(const BusTrace&) = delete;
    ~BusTrace();

    // nullptr switches tracing off; the previous stream is flushed first.
    // The listeners are told after every call.
    void SetOutput(std::ostream* out);
    bool Enabled() const { return out_ != nullptr; }
    // A listener must be removed before it goes; one that outlives the
    // trace hears of its end.
    void AddSwitchListener(TraceSwitchListener& listener) { switch_listeners_.push_back(&listener); }
    void RemoveSwitchListener(TraceSwitchListener& listener) { std::erase(switch_listeners_, &listener); }

    // width: 1, 2 or 4 bytes.
    void Port(PortAccess kind, uint16_t port, uint32_t value, unsigned width);
    void Memory(MemoryAccess kind, uint32_t address, uint8_t value);
    void Block(MemoryAccess kind, uint32_t address, uint32_t length);
    void Wait(uint64_t microseconds);

    void Flush();

private:
    void Append(const char* line, size_t length);

    std::ostream* out_ = nullptr;
    std::string buffer_;
    std::vector<TraceSwitchListener*> switch_listeners_;
};

}  // namespace romsmith::dos_runtime
