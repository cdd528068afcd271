// Fuzzes the command line: the host's "--" words are taken out, the rest is
// read by the program's option loop (help, languages, -FORCE and -BASE
// digits, -PCIROM numbers, file names, the CMOS options). The input is the
// list of words, separated by NUL bytes. Whatever the words, the reading
// ends in a settled state or through the exit chain with a defined code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/host_options.h"
#include "shell/command_line.h"
#include "support/shell_fixture.h"

using namespace romsmith;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back() += char(data[i]);
        }
    }
    if (words.size() > 64) return -1;

    Result<host::ParsedCommandLine> parsed = host::ParseHostOptions(words);
    if (!parsed.ok()) return 0;
    for (const std::string& w : parsed->program_words)
        fuzz::Require(w.rfind("--", 0) != 0, "a host word reached the program");

    shell::testing::ShellFixture f;
    shell::CommandLineActions actions;
    actions.list_chips = [] { return true; };
    actions.save_cmos = [](const std::string&) {};
    actions.restore_cmos = [](const std::string&) {};
    actions.clear_cmos = [] {};
    actions.flush_keyboard = [] {};
    shell::CommandLine line(f.output, f.settings, f.catalogue, actions, "0.1.0");
    try {
        line.Read(parsed->program_words);
    } catch (const shell::testing::ProgramEnded& end) {
        fuzz::Require(end.exit_code == 0 || end.exit_code == 1, "the command line ends with code 0 or 1");
        return 0;
    }
    const shell::Settings& s = f.settings;
    fuzz::Require(s.EmergencyFile.value_or("").size() <= 127 && s.SaveFileName.value_or("").size() <= 127,
                  "file names hold at most 127 characters");
    return 0;
}
