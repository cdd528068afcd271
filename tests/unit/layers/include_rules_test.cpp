// Every #include of src/ and app/ follows the layers: a layer includes only
// itself and the layers below it that it links, and a library outside the
// standard one is included only where its layer keeps it. The rule is the
// same one CMakeLists.txt links by; docs/architecture.md explains it. The
// tests reach the helpers they share through tests/support/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace romsmith::testing {
namespace {

namespace fs = std::filesystem;

// One layer and the folders its files may name in a quoted include. The views point at string
// literals, so they stay valid for the whole run.
struct LayerRule {
    std::string_view layer;  // the folder below src/, or "app"
    std::vector<std::string_view> may_include;
};

// Each list is complete as written: nothing is followed from one layer to the next, so a layer
// reached through another must be named too, and so must the layer itself. For example, machine
// may include dos_runtime and platform but not ui or host. A new folder below src/ needs an entry
// here, or every quoted include in it is reported.
const std::vector<LayerRule> kLayerRules = {
    {"app", {"app", "shell", "flash", "chipset", "ui", "platform", "dos_runtime", "machine", "host"}},
    {"shell", {"shell", "flash", "chipset", "ui", "platform"}},
    {"flash", {"flash", "chipset", "platform"}},
    {"chipset", {"chipset", "ui", "platform"}},
    {"ui", {"ui", "platform"}},
    {"platform", {"platform"}},
    {"dos_runtime", {"dos_runtime", "platform"}},
    {"machine", {"machine", "dos_runtime", "platform"}},
    {"host", {"host", "dos_runtime", "ui", "platform"}},
};

// Libraries beyond the standard one and the system's own headers, and the
// only files that may include them (a name ending in '/' is a folder).
struct LibraryRule {
    // Matched against the text between the angle brackets, such as "toml++/toml.h".
    std::regex header;
    std::vector<std::string_view> files;
};

// The list is built on the first call and kept, so the expressions are not compiled again for each
// include checked.
const std::vector<LibraryRule>& LibraryRules() {
    // The curses expression takes the whole names curses.h, ncurses.h and their forms with a w, or
    // any header below ncurses/ or ncursesw/. The other two take any header below the library's
    // folder.
    static const std::vector<LibraryRule> rules = {
        {std::regex(R"(^n?curses(w)?\.h$|^ncursesw?/)"),
         {"src/host/terminal_renderer.cpp", "src/host/key_sources.cpp"}},
        {std::regex(R"(^toml\+\+/)"), {"src/machine/profile_loader.cpp", "src/machine/profile_reading/"}},
        {std::regex(R"(^nlohmann/)"), {"src/host/run_result.cpp"}},
    };
    return rules;
}

// The layer a source file belongs to, from its path below the source tree.
std::optional<std::string> LayerOfFile(std::string_view path) {
    const fs::path p{std::string(path)};
    auto part = p.begin();
    if (part == p.end()) return std::nullopt;
    // A path under app/ needs no further folder: "app/main.cpp" already belongs to the layer
    // "app".
    if (*part == "app") return "app";
    // The step to the next part happens inside the condition, and only after the first part has
    // proved to be "src". From here on, part is the folder below src/.
    if (*part != "src" || ++part == p.end()) return std::nullopt;
    if (std::next(part) == p.end()) return std::nullopt;  // a file directly in src/
    return part->string();
}

// The layer a quoted include names: its first folder.
std::optional<std::string> LayerOfInclude(std::string_view target) {
    // "ui/console.h" gives "ui". A bare "program.h" has no slash and names no layer, so even an
    // include from the same folder must be written with its layer; a leading slash gives none
    // either.
    const size_t slash = target.find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return std::string(target.substr(0, slash));
}

// The pointer leads into the constant table and stays valid; null means that the layer has no
// rule.
const LayerRule* RuleOf(std::string_view layer) {
    for (const LayerRule& rule : kLayerRules) {
        if (rule.layer == layer) return &rule;
    }
    return nullptr;
}

// Empty when the include is allowed, else why not.
std::string CheckQuotedInclude(std::string_view file, std::string_view target) {
    // The including file is judged first. "src/loose.cpp" has no layer and "src/gadgets/thing.cpp"
    // has one without a rule; both end at the same message, whatever they include. Past that point
    // from is known to hold a value.
    const std::optional<std::string> from = LayerOfFile(file);
    const LayerRule* rule = from ? RuleOf(*from) : nullptr;
    if (rule == nullptr) return "is in no layer of the rule";
    const std::optional<std::string> to = LayerOfInclude(target);
    if (!to) return "includes \"" + std::string(target) + "\" without naming its layer folder";
    // An include within the same layer needs no special case, because each list names its own
    // layer.
    if (std::find(rule->may_include.begin(), rule->may_include.end(), *to) == rule->may_include.end()) {
        return "(" + *from + ") may not include \"" + std::string(target) + "\" (" + *to + ")";
    }
    return {};
}

// Gives an empty text when the include is allowed. A header that matches no rule, such as "vector"
// or "sys/stat.h", passes from any file.
std::string CheckAngleInclude(std::string_view file, std::string_view target) {
    for (const LibraryRule& rule : LibraryRules()) {
        if (!std::regex_search(std::string(target), rule.header)) continue;
        const bool kept = std::any_of(rule.files.begin(), rule.files.end(), [&](std::string_view place) {
            // The closing slash makes the difference: "src/machine/profile_reading/" admits
            // gate_section.cpp inside the folder but not a file called
            // src/machine/profile_reading.cpp. Names without it must match in full.
            return place.ends_with('/') ? file.starts_with(place) : file == place;
        });
        if (!kept) {
            return "may not include <" + std::string(target) + ">: its library is linked elsewhere";
        }
    }
    return {};
}

// Empty when a test's quoted include stays in the folders the test build
// includes from, else why not.
std::string CheckTestInclude(std::string_view target) {
    // A climb is looked for at the start and in the middle, so
    // "support/../unit/shell/shell_fixture.h" is caught as well. The slash is part of both
    // searches, which lets a name like "..hidden.h" through.
    if (target.starts_with("../") || target.find("/../") != std::string_view::npos) {
        return "reaches \"" + std::string(target) + "\" by a ../ path: shared helpers live in tests/support/";
    }
    return {};
}

struct Violation {
    std::string where;  // file:line
    std::string why;
};

// check(file, quoted, target) for every #include below root/top.
template <typename Check>
std::vector<Violation> CheckTree(const fs::path& root, std::initializer_list<const char*> tops, Check check) {
    // The first group is the opening delimiter and the second the path. Blanks are allowed around
    // the number sign, but nothing else may stand before it, so an include behind // is not
    // matched.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Violation> found;
    for (const char* top : tops) {
        // A missing top folder throws here, so a wrong root fails the test and does not pass as a
        // tree without violations.
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            // The path is made relative to the root and written with forward slashes, because the
            // rules compare it as text, for example "src/host/run_result.cpp".
            const std::string file = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            // Counts from 1, and before the line is matched, so that the number agrees with the
            // one an editor shows.
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include)) continue;
                // A double quote in the first group marks a quoted include; otherwise it was an
                // angle bracket. An empty answer means allowed, and any other text becomes the
                // reason in the report.
                const std::string why = check(file, match[1] == "\"", match[2].str());
                if (!why.empty()) found.push_back({file + ":" + std::to_string(number), why});
            }
        }
    }
    return found;
}

TEST(IncludeRules, EverySourceFollowsTheLayers) {
    const auto check = [](const std::string& file, bool quoted, const std::string& target) {
        return quoted ? CheckQuotedInclude(file, target) : CheckAngleInclude(file, target);
    };
    const std::vector<Violation> found = CheckTree(ROMSMITH_SOURCE_DIR, {"src", "app"}, check);
    // ADD_FAILURE does not end the test, so one run lists all the violations found.
    for (const Violation& violation : found) ADD_FAILURE() << violation.where << ": " << violation.why;
}

TEST(IncludeRules, EveryTestReachesSharedHelpersThroughSupport) {
    const auto check = [](const std::string&, bool quoted, const std::string& target) {
        // Angle includes in tests are let through unchecked; only quoted paths can be refused
        // here.
        return quoted ? CheckTestInclude(target) : std::string();
    };
    const std::vector<Violation> found = CheckTree(ROMSMITH_SOURCE_DIR, {"tests"}, check);
    for (const Violation& violation : found) ADD_FAILURE() << violation.where << ": " << violation.why;
}

struct TestIncludeCase {
    const char* target;
    bool allowed;
};

class TestIncludeRuleCases : public ::testing::TestWithParam<TestIncludeCase> {};

// The reason is printed when a case fails, so a wrongly refused path shows which rule caught it.
TEST_P(TestIncludeRuleCases, RefuseOnlyPathsThatClimbOutOfTheirFolder) {
    const TestIncludeCase& c = GetParam();
    const std::string why = CheckTestInclude(c.target);
    EXPECT_EQ(why.empty(), c.allowed) << c.target << ": " << why;
}

// The last case begins with two dots but has no slash after them, so it is an ordinary file name
// and must be allowed.
INSTANTIATE_TEST_SUITE_P(Tests, TestIncludeRuleCases,
                         ::testing::Values(TestIncludeCase{"support/log_lines.h", true},
                                           TestIncludeCase{"chipset_fixture.h", true},
                                           TestIncludeCase{"platform/log.h", true},
                                           TestIncludeCase{"../host/temporary_folder.h", false},
                                           TestIncludeCase{"../../support/mount.h", false},
                                           TestIncludeCase{"support/../unit/shell/shell_fixture.h", false},
                                           TestIncludeCase{"..hidden.h", true}));

// The file need not exist: the check works on the two texts alone, which lets the cases use
// made-up paths.
struct IncludeCase {
    const char* file;
    const char* target;
    bool allowed;
};

class IncludeRuleCases : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeRuleCases, AllowOnlyTheEdgesOfTheLayers) {
    const IncludeCase& c = GetParam();
    const std::string why = CheckQuotedInclude(c.file, c.target);
    EXPECT_EQ(why.empty(), c.allowed) << c.file << " -> " << c.target << ": " << why;
}

// Beside the edges between layers, the last three cases cover includes that reach no list at all:
// a target without a folder, a file in a folder without a rule, and a file directly in src/.
INSTANTIATE_TEST_SUITE_P(
    Edges, IncludeRuleCases,
    ::testing::Values(IncludeCase{"src/shell/program.cpp", "flash/flash_engine.h", true},
                      IncludeCase{"src/shell/program.cpp", "host/dos_file.h", false},
                      IncludeCase{"src/shell/program.cpp", "machine/emulated_pc.h", false},
                      IncludeCase{"src/flash/makers/sst.cpp", "chipset/pci_config.h", true},
                      IncludeCase{"src/flash/pci_cards.h", "shell/settings.h", false},
                      IncludeCase{"src/chipset/dmi.cpp", "flash/flash_bus.h", false},
                      IncludeCase{"src/platform/log.cpp", "shell/settings.h", false},
                      IncludeCase{"src/platform/log.cpp", "dos_runtime/fault_log.h", false},
                      IncludeCase{"src/platform/keyboard.cpp", "ui/console.h", false},
                      IncludeCase{"src/ui/menu.cpp", "platform/keyboard.h", true},
                      IncludeCase{"src/ui/menu.cpp", "shell/settings.h", false},
                      IncludeCase{"src/ui/console.cpp", "host/key.h", false},
                      IncludeCase{"src/shell/program.cpp", "ui/console_kit.h", true},
                      IncludeCase{"src/host/screen_dump.h", "ui/text_screen.h", true},
                      IncludeCase{"src/dos_runtime/xms_driver.h", "platform/machine.h", true},
                      IncludeCase{"src/dos_runtime/xms_driver.h", "machine/profile.h", false},
                      IncludeCase{"src/machine/flash/jedec_flash.cpp", "dos_runtime/virtual_clock.h", true},
                      IncludeCase{"src/machine/emulated_pc.cpp", "host/dos_file.h", false},
                      IncludeCase{"src/machine/emulated_pc.cpp", "flash/flash_chip.h", false},
                      IncludeCase{"src/machine/emulated_pc.cpp", "ui/text_screen.h", false},
                      IncludeCase{"src/dos_runtime/dos_services.cpp", "ui/console.h", false},
                      IncludeCase{"src/host/native/native_machine.h", "dos_runtime/xms_driver.h", true},
                      IncludeCase{"src/host/native/native_machine.h", "machine/emulated_pc.h", false},
                      IncludeCase{"src/host/key.h", "chipset/dmi.h", false},
                      IncludeCase{"app/main.cpp", "machine/emulated_pc.h", true},
                      IncludeCase{"src/shell/program.cpp", "program.h", false},
                      IncludeCase{"src/gadgets/thing.cpp", "platform/log.h", false},
                      IncludeCase{"src/loose.cpp", "platform/log.h", false}));

// Pairs a source path with a header as it stands between angle brackets; as above, only the texts
// are examined.
struct LibraryCase {
    const char* file;
    const char* header;
    bool allowed;
};

class LibraryRuleCases : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryRuleCases, KeepEachLibraryWhereItIsLinked) {
    const LibraryCase& c = GetParam();
    const std::string why = CheckAngleInclude(c.file, c.header);
    EXPECT_EQ(why.empty(), c.allowed) << c.file << " -> <" << c.header << ">: " << why;
}

// The refusals include near misses: src/host/screen_dump.cpp is in the same layer as the two files
// that may use curses, yet it is not on the list. The last two cases are headers that no rule
// covers.
INSTANTIATE_TEST_SUITE_P(Libraries, LibraryRuleCases,
                         ::testing::Values(LibraryCase{"src/host/terminal_renderer.cpp", "curses.h", true},
                                           LibraryCase{"src/host/terminal_renderer.cpp", "ncursesw/curses.h", true},
                                           LibraryCase{"src/shell/program.cpp", "curses.h", false},
                                           LibraryCase{"src/host/screen_dump.cpp", "ncurses.h", false},
                                           LibraryCase{"src/machine/profile_loader.cpp", "toml++/toml.h", true},
                                           LibraryCase{"src/machine/profile_reading/gate_section.cpp", "toml++/toml.h",
                                                       true},
                                           LibraryCase{"src/machine/profile_reading.cpp", "toml++/toml.h", false},
                                           LibraryCase{"src/machine/emulated_pc.cpp", "toml++/toml.hpp", false},
                                           LibraryCase{"app/main.cpp", "toml++/toml.h", false},
                                           LibraryCase{"src/host/run_result.cpp", "nlohmann/json.hpp", true},
                                           LibraryCase{"src/host/run_summary.cpp", "nlohmann/json.hpp", false},
                                           LibraryCase{"src/shell/program.cpp", "vector", true},
                                           LibraryCase{"src/host/dos_file.cpp", "sys/stat.h", true}));

}  // namespace
}  // namespace romsmith::testing
