// Fuzzes the machine profile: the TOML reader and the checks of every key;
// then a profile that was accepted builds its emulated PC, with every state
// file it names moved into the scratch folder. A profile is either refused
// with one line naming the file, or it makes a machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "machine/emulated_pc.h"
#include "machine/profile_loader.h"

using namespace romsmith;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "fuzz.toml";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto loaded = machine::ParseProfile(text, file);
    if (!loaded.ok()) {
        fuzz::Require(loaded.message().rfind(file.string(), 0) == 0, "a refusal names the file");
        fuzz::Require(loaded.message().find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    machine::Profile p = std::move(loaded).value();
    // State files stay in the scratch folder, whatever the profile named, and
    // start afresh for every input.
    const std::filesystem::path folder = fuzz::ScratchFolder() / "state";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    p.flash.contents = folder / "flash.bin";
    p.cmos.contents = folder / "cmos.bin";
    for (size_t i = 0; i < p.pci.size(); ++i) p.pci[i].rom_contents = folder / ("rom" + std::to_string(i) + ".bin");
    if (p.ctflash) p.ctflash->contents = folder / "ct.bin";
    auto created = machine::EmulatedPc::Create(p);
    if (!created.ok()) fuzz::Require(!created.message().empty(), "a machine that cannot be made says why");
    return 0;
}
