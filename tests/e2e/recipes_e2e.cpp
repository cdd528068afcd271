// docs/recipes.md as a reader uses it: every sh block, taken from the file
// as it stands, runs in a fresh shell, one after the other in one empty
// folder, with XDG_DATA_HOME set and unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

struct Recipe {
    std::string section;  // the "## " heading above the block
    std::string commands;
};

std::vector<Recipe> ShellBlocksOf(const std::string& markdown) {
    std::vector<Recipe> recipes;
    std::istringstream lines(markdown);
    std::string line, section;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside && line.rfind("## ", 0) == 0) section = line.substr(3);
        if (!inside && line == "```sh") {
            inside = true;
            recipes.push_back({section, ""});
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            recipes.back().commands += line + "\n";
        }
    }
    return recipes;
}

// What each section's block must show on its output, beside exit code 0.
const std::map<std::string, std::string> kShown = {
    {"Back up the BIOS", "BIOS image saved to file old.bin (262144 bytes)"},
    {"Flash a new BIOS", "Flashing completed successfully"},
    {"Restore the old BIOS", "Flashing completed successfully"},
    {"CMOS settings", "CMOS settings saved to settings.cmo"},
    {"A profile of your own board", "SST 39SF"},
    {"Faults for practice", "exit code 3"},
    {"Scripting", "flashed and verified"},
};

TEST(Recipes, EveryCommandBlockRunsAsWritten) {
    const std::vector<Recipe> recipes = ShellBlocksOf(ReadFile(SourceDir() / "docs" / "recipes.md"));
    ASSERT_GE(recipes.size(), kShown.size());
    for (const bool xdg_set : {true, false}) {
        SCOPED_TRACE(xdg_set ? "XDG_DATA_HOME set" : "XDG_DATA_HOME unset");
        Sandbox box;
        const fs::path home = box.Root() / "home";
        const fs::path bin = box.Root() / "bin";
        fs::create_directories(home);
        fs::create_directories(bin);
        fs::create_symlink(ROMSMITH_BINARY, bin / "romsmith");
        const std::string environment = "env -i PATH=" + bin.string() + ":/usr/bin:/bin HOME=" + home.string() +
                                        " LANG=C.UTF-8 EDITOR=true" +
                                        (xdg_set ? " XDG_DATA_HOME=" + box.Data().string() : "");
        for (size_t i = 0; i < recipes.size(); ++i) {
            const Recipe& recipe = recipes[i];
            SCOPED_TRACE(recipe.section + ":\n" + recipe.commands);
            const fs::path script = box.Root() / ("recipe-" + std::to_string(i) + ".sh");
            const fs::path output = box.Root() / ("recipe-" + std::to_string(i) + ".out");
            WriteFile(script, recipe.commands);
            const std::string command = "cd " + box.Work().string() + " && " + environment +
                                        " bash --norc --noprofile " + script.string() + " < /dev/null > " +
                                        output.string() + " 2>&1";
            const int status = std::system(command.c_str());
            const std::string shown = ReadFile(output);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
            auto expected = kShown.find(recipe.section);
            if (expected != kShown.end()) {
                EXPECT_NE(shown.find(expected->second), std::string::npos) << shown;
            }
        }
        // The default machine is where the recipes say, and only there.
        const fs::path data = xdg_set ? box.Data() : home / ".local" / "share";
        const fs::path elsewhere = xdg_set ? home / ".local" / "share" : box.Data();
        EXPECT_TRUE(fs::exists(data / "romsmith" / "default" / "profile.toml"));
        EXPECT_FALSE(fs::exists(elsewhere / "romsmith"));
        // No machine's files were made in the work folder itself.
        EXPECT_FALSE(fs::exists(box.Work() / "flash.bin"));
        EXPECT_FALSE(fs::exists(box.Work() / "cmos.bin"));
    }
}

}  // namespace
}  // namespace romsmith::e2e
