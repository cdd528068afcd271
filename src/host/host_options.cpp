#include "host/host_options.h"

namespace romsmith::host {
namespace {

// The "=" is part of the prefix compared, so "--screen" does not match "--screen-dump=x", and the
// order of the tests below does not matter. Everything after that "=" is the value: "--keys=a=b"
// gives "a=b", and "--keys=" matches with an empty value. Without a match, value is left as it
// was.
bool TakeValue(const std::string& word, const std::string& name, std::string& value) {
    std::string prefix = name + "=";
    if (word.compare(0, prefix.size(), prefix) != 0) return false;
    value = word.substr(prefix.size());
    return true;
}

Error NeedsValue(const char* name) { return Error(std::string("option ") + name + " needs a value"); }

}  // namespace

Result<ParsedCommandLine> ParseHostOptions(const std::vector<std::string>& words) {
    ParsedCommandLine parsed;
    HostOptions& o = parsed.host;
    for (const std::string& word : words) {
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            parsed.program_words.push_back(word);
            continue;
        }
        std::string value;
        if (word == "--help") {
            o.help = true;
        } else if (word == "--version") {
            o.version = true;
        } else if (word == "--chips") {
            o.chips = true;
        } else if (word == "--realtime") {
            o.realtime = true;
        } else if (word == "--strict") {
            o.lenient = false;  // the default, kept for the scripts that ask for it
        } else if (word == "--lenient") {
            o.lenient = true;
        } else if (TakeValue(word, "--assume", value)) {
            if (value == "yes") {
                o.assume = Assume::Yes;
            } else if (value == "no") {
                o.assume = Assume::No;
            } else {
                return Error("option --assume takes yes or no, not '" + value + "'");
            }
        } else if (word == "--accept-image") {
            o.accept_image = true;
        } else if (word == "--other-board") {
            o.other_board = true;
        } else if (word == "--no-archive") {
            o.archive = false;
        } else if (word == "--dry-run") {
            o.dry_run = true;
        } else if (word == "--all-blocks") {
            o.all_blocks = true;
        } else if (word == "--known-risk") {
            o.known_risk = true;
        } else if (word == "--restore") {
            o.restore = true;
        } else if (TakeValue(word, "--read", value)) {
            // A flashrom user's words for the program's own options.
            if (value.empty()) return NeedsValue("--read");
            parsed.program_words.insert(parsed.program_words.end(), {"-SAVE", value, "-QUIT"});
        } else if (TakeValue(word, "--write", value)) {
            if (value.empty()) return NeedsValue("--write");
            parsed.program_words.insert(parsed.program_words.end(), {"-E", value});
        } else if (TakeValue(word, "--verify", value)) {
            if (value.empty()) return NeedsValue("--verify");
            o.verify = value;
        } else if (TakeValue(word, "--machine", value)) {
            if (value.empty()) return NeedsValue("--machine");
            o.machine = value;
        } else if (TakeValue(word, "--keys", value)) {
            if (value.empty()) return NeedsValue("--keys");
            o.keys = value;
        } else if (TakeValue(word, "--screen-dump", value)) {
            if (value.empty()) return NeedsValue("--screen-dump");
            o.screen_dump = value;
        } else if (TakeValue(word, "--screen-trace", value)) {
            if (value.empty()) return NeedsValue("--screen-trace");
            o.screen_trace = value;
        } else if (TakeValue(word, "--json", value)) {
            if (value.empty()) return NeedsValue("--json");
            o.json = value;
        } else if (TakeValue(word, "--trace", value)) {
            if (value.empty()) return NeedsValue("--trace");
            o.trace = value;
        } else if (TakeValue(word, "--screen", value)) {
            if (value == "terminal") {
                o.screen = ScreenMode::Terminal;
            } else if (value == "plain") {
                o.screen = ScreenMode::Plain;
            } else if (value == "headless") {
                o.screen = ScreenMode::Headless;
            } else {
                return Error("option --screen takes terminal, plain or headless, not '" + value + "'");
            }
        } else if (TakeValue(word, "--write-gate", value)) {
            if (value == "session") {
                o.write_gate = WriteGateMode::Session;
            } else if (value == "per-write") {
                o.write_gate = WriteGateMode::PerWrite;
            } else {
                return Error("option --write-gate takes session or per-write, not '" + value + "'");
            }
        } else if (TakeValue(word, "--hardware", value)) {
            if (value == "native") {
                o.backend = Backend::Native;
            } else if (value == "emulated") {
                o.backend = Backend::Emulated;
            } else {
                return Error("option --hardware takes emulated or native, not '" + value + "'");
            }
        } else {
            return Error("unknown option '" + word + "'");
        }
    }
    return parsed;
}

std::string HostHelpText() {
    return "Usage: romsmith [HOST OPTIONS] [-H | program options...]\n"
           "Reads, saves and rewrites the BIOS flash ROM of a PC; by default of an\n"
           "emulated PC whose flash and CMOS contents live in files.\n"
           "\n"
           "Host options:\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "  --chips                list every chip with its size, erase layout, command\n"
           "                         family, what the record of real chips says of it and\n"
           "                         the known disagreements, and exit\n"
           "  --machine=PATH         run on the emulated PC described by the profile PATH\n"
           "                         (default: the built-in machine in\n"
           "                         $XDG_DATA_HOME/romsmith/default/)\n"
           "  --keys=SCRIPT          feed the keyboard from SCRIPT (a file, or @ and the keys)\n"
           "  --screen=terminal      full-screen terminal (default on a terminal)\n"
           "  --screen=plain         what the screen shows as plain lines on standard output\n"
           "                         (default when standard output is no terminal)\n"
           "  --screen=headless      no screen output at all\n"
           "  --screen-dump=FILE     write the final screen to FILE at exit\n"
           "  --screen-trace=FILE    append the screen to FILE at every key wait\n"
           "  --trace=FILE           write the bus trace to FILE\n"
           "  --json=FILE            write the run's result to FILE as one JSON object when\n"
           "                         the run ends, also a failed or broken one\n"
           "  --realtime             pace the emulated machine's waits to the wall clock\n"
           "  --lenient              pass over program words that match no option, with a\n"
           "                         warning, as on DOS (default: refused, exit code 2)\n"
           "  --strict               refuse them (the default)\n"
           "  --assume=yes|no        answer every yes/no question with Y or N\n"
           "  --hardware=emulated    run on the emulated PC (default)\n"
           "  --hardware=native      run on this real machine (Linux, root; see the README)\n"
           "  --no-archive           do not store the backup image under\n"
           "                         $XDG_DATA_HOME/romsmith/backups/ before the first write\n"
           "  --accept-image         flash an image that fails the image checks\n"
           "  --other-board          flash a mainboard image whose BIOS ID, DMI board or\n"
           "                         BIOS maker differs from this board's\n"
           "  --dry-run              send every write to an emulated twin of the chip;\n"
           "                         the chip itself is not written\n"
           "  --all-blocks           write every erase block of the range, also those the\n"
           "                         chip already holds\n"
           "  --known-risk           write a chip whose row is known to leave it half-written\n"
           "                         (refused without it)\n"
           "  --read=FILE            save the chip to FILE and quit (as -SAVE FILE -QUIT)\n"
           "  --write=FILE           flash FILE (as -E FILE)\n"
           "  --verify=FILE          compare the chip with FILE (a smaller file with the\n"
           "                         chip's top) and write nothing; exit 0 when equal,\n"
           "                         7 when they differ\n"
           "  --restore              flash back the archive of the chip as it was before\n"
           "                         an unfinished flash (a power cut, a killed run)\n"
           "  --write-gate=per-write open the chipset's flash write access only for each\n"
           "                         write (default on a real machine)\n"
           "  --write-gate=session   keep it open from target selection to the end of the\n"
           "                         run (default on the emulated PC)\n"
           "\n"
           "NO_COLOR set (and not empty) in the environment draws the screen as -MONO does.\n"
           "The program's own options (-E, -SAVE, -CHIPLIST, ...) are listed by: romsmith -H\n";
}

}  // namespace romsmith::host
