// Fuzzes the key script of --keys: the parser, then every key it accepts
// typed into the emulated keyboard controller and read back by the
// program's key reader, as a run would. A script is refused with a line and
// column, or every key of it reaches the program.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "host/key_script.h"
#include "host/key_sources.h"
#include "machine/emulated_pc.h"
#include "platform/hardware_access.h"
#include "platform/keyboard.h"

using namespace romsmith;

namespace {

// A fresh machine for every script: the Ctrl-Break that ends one script
// leaves its scan codes in the keyboard controller.
std::unique_ptr<machine::EmulatedPc> NewPc() {
    machine::Profile p;
    p.folder = fuzz::ScratchFolder();
    p.flash.contents = p.folder / "flash.bin";
    p.cmos.contents = p.folder / "cmos.bin";
    p.dos.extended_kb = 1024;
    p.dos.xms_free_kb = 512;
    auto created = machine::EmulatedPc::Create(p);
    fuzz::Require(created.ok(), "the keyboard machine is made");
    return std::move(created).value();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = host::ParseKeyScript(text);
    if (!script.ok()) {
        fuzz::Require(script.message().rfind("line ", 0) == 0, "a refusal says where");
        return 0;
    }
    if (script->size() > 4096) return 0;
    const size_t count = script->size();
    host::ScriptKeySource keys(std::move(script).value());
    std::unique_ptr<machine::EmulatedPc> machine = NewPc();
    machine::EmulatedPc& pc = *machine;
    pc.SetKeySource(&keys);
    HardwareAccess hardware(pc);
    bool ended = false;
    Keyboard keyboard(hardware, [&ended] { ended = true; });
    // Each key is one character, or 0 and a scan code; the end of the
    // script reads as Ctrl-Break.
    for (size_t read = 0; read <= 2 * count + 1 && !ended; ++read) (void)keyboard.ReadKey();
    fuzz::Require(ended, "the end of the script is reached as Ctrl-Break");
    return 0;
}
