#pragma once
// The console kit on an emulated PC, fed from a key script, with a snapshot
// of the screen each time the program waits for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_file.h"
#include "host/key_script.h"
#include "host/key_sources.h"
#include "platform/hardware_access.h"
#include "support/emulated_pc_fixture.h"
#include "support/temporary_folder.h"
#include "ui/console_kit.h"

namespace romsmith::testing_pc {

// Thrown when the program asks for a key after the script has run out.
struct ScriptEnded {};

struct KeyWait {
    TextScreen screen;
    uint16_t cursor_shape = 0;
};

class KitOnPc {
public:
    KitOnPc()
        : pc(MakePc()),
          hardware(*pc),
          console(screen, nullptr, nullptr),
          keyboard(hardware, [] { throw ScriptEnded{}; }),
          kit(console, keyboard, *pc, files) {}

    // Feeds the keyboard from the script; before_each runs at each wait for a
    // key (with its number from 0), after the snapshot is taken.
    void Keys(std::string_view script, std::function<void(size_t)> before_each = {}) {
        auto parsed = host::ParseKeyScript(script);
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        before_each_ = std::move(before_each);
        source_ = std::make_unique<host::ScriptKeySource>(std::move(parsed).value(), [this] {
            waits.push_back({screen, pc->CursorShape()});
            if (before_each_) before_each_(waits.size() - 1);
        });
        pc->SetKeySource(source_.get());
    }

    // The screen as it was when the program waited for its last key.
    const TextScreen& LastWait() const { return waits.back().screen; }

    std::unique_ptr<machine::EmulatedPc> pc;
    HardwareAccess hardware;
    TextScreen screen;
    Console console;
    Keyboard keyboard;
    host::DosFileLayer files;
    ConsoleKit kit;
    std::vector<KeyWait> waits;

private:
    std::function<void(size_t)> before_each_;
    std::unique_ptr<host::ScriptKeySource> source_;
};

// A fresh folder that is the current directory while the object lives.
class WorkingFolder {
public:
    WorkingFolder() : start_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~WorkingFolder() { std::filesystem::current_path(start_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    void AddFile(const std::string& name) const { std::ofstream(folder_.path() / name) << name; }
    void AddDirectory(const std::string& name) const { std::filesystem::create_directories(folder_.path() / name); }

private:
    std::filesystem::path start_;
    host::testing::TemporaryFolder folder_;
};

// The text of columns first to last of a row.
inline std::string Cells(const TextScreen& screen, int row, int first, int last) {
    return screen.RowText(row).substr(size_t(first - 1), size_t(last - first + 1));
}

// True when every cell of the columns has that attribute.
inline ::testing::AssertionResult AttributeIs(const TextScreen& screen, int row, int first, int last,
                                              uint8_t attribute) {
    for (int column = first; column <= last; ++column) {
        const uint8_t found = screen.Cell({.row = row, .column = column}).attribute;
        if (found != attribute)
            return ::testing::AssertionFailure() << "row " << row << " column " << column << ": attribute " << std::hex
                                                 << int(found) << ", expected " << int(attribute);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace romsmith::testing_pc
