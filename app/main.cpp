// RomSmith on Linux: host options, the backend, the screen, then the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "platform/exit_chain.h"
#include "platform/text_screen.h"
#include "shell/program.h"

using namespace romsmith;

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    host::ParsedCommandLine parsed = host::ParseHostOptions(words);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "romsmith: %s\nTry 'romsmith --help' for the host options, 'romsmith -H' for the program's.\n",
                     parsed.error.c_str());
        return exit_code::kHostUsage;
    }
    if (parsed.host.help) {
        std::fputs(host::HostHelpText().c_str(), stdout);
        return exit_code::kSuccess;
    }
    if (parsed.host.version) {
        std::printf("RomSmith %s\n", ROMSMITH_VERSION);
        return exit_code::kSuccess;
    }

    TextScreen screen;
    ExitChain exits([](int code) {
        std::fflush(stdout);
        std::exit(code);
    });
    shell::ProgramHost program{screen, exits};
    program.redirected_stdout = ::isatty(STDOUT_FILENO) ? nullptr : stdout;
    program.version = ROMSMITH_VERSION;
    program.program_path = argv[0];
    shell::RunProgram(program, parsed.program_words);
}
