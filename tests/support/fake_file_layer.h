#pragma once
// A file layer in memory that fails the way disks do: a disk that fills up
// after a given number of bytes, and a write-protected one. The program sees
// the DOS error codes the host's layer gives for the same faults (101 for a
// full disk, 19 for a write-protected one), without a real disk or root.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"

namespace romsmith::testing_support {

class FakeFileLayer final : public FileLayer {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    // Bytes the disk still takes; none: no limit.
    std::optional<size_t> room;
    bool write_protected = false;
    // Called before each read with the file's name and the position the
    // read starts at: a test may change the file there, as another program
    // rewriting it in place would.
    std::function<void(const std::string& name, size_t position)> before_read;

    DosError OpenRead(DosFile& file, std::string_view name) override {
        Release(file);
        if (!files.contains(std::string(name))) return Note(kDosFileNotFound);
        Attach(file, std::make_unique<State>(std::string(name)), FileMode::ReadOnly, std::string(name));
        return kDosOk;
    }
    DosError Create(DosFile& file, std::string_view name) override {
        return OpenForWriting(file, name, FileMode::Create);
    }
    DosError OpenAppend(DosFile& file, std::string_view name) override {
        return OpenForWriting(file, name, FileMode::Append);
    }
    DosError CreateReplacing(DosFile& file, std::string_view name) override {
        return OpenForWriting(file, name, FileMode::Replace);
    }
    TransferResult Read(DosFile& file, std::span<uint8_t> into) override {
        if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
        State& state = StateOf<State>(file);
        if (before_read) before_read(state.name, state.position);
        const std::vector<uint8_t>& bytes = files[state.name];
        const size_t count = std::min(into.size(), bytes.size() - std::min(bytes.size(), state.position));
        std::copy_n(bytes.begin() + std::ptrdiff_t(state.position), count, into.begin());
        state.position += count;
        return {count, count < into.size() ? Note(kDosDiskReadError) : kDosOk};
    }
    TransferResult Write(DosFile& file, std::span<const uint8_t> from) override {
        if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
        if (file.Mode() == FileMode::ReadOnly) return {0, Note(kDosAccessDenied)};
        State& state = StateOf<State>(file);
        const size_t count = room ? std::min(*room, from.size()) : from.size();
        if (room) *room -= count;
        std::vector<uint8_t>& target = file.Mode() == FileMode::Replace ? state.replacement : files[state.name];
        target.insert(target.end(), from.begin(), from.begin() + std::ptrdiff_t(count));
        if (count < from.size()) {
            state.write_failed = true;
            return {count, Note(kDosDiskFull)};
        }
        return {count, kDosOk};
    }
    SizeResult Size(DosFile& file) override {
        if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
        return {files[StateOf<State>(file).name].size(), kDosOk};
    }
    DosError Close(DosFile& file) override {
        if (!file.IsOpen()) return Note(kDosFileNotOpen);
        State& state = StateOf<State>(file);
        if (file.Mode() == FileMode::Replace && !state.write_failed) files[state.name] = std::move(state.replacement);
        Release(file);
        return kDosOk;
    }
    CurrentDirectoryResult CurrentDirectory() override { return {"/", kDosOk}; }
    DosError ChangeDirectory(std::string_view path) override {
        return path == "/" || path == "." ? kDosOk : kDosPathNotFound;
    }
    DirectoryListing ListDirectory(std::string_view) override {
        DirectoryListing listing;
        for (const auto& [name, bytes] : files) listing.items.push_back({name, false, bytes.size()});
        return listing;
    }

private:
    // Holds the map key, not a reference to the bytes, so each call sees the map as it is then.
    struct State final : OpenFileState {
        explicit State(std::string opened) : name(std::move(opened)) {}
        std::string name;
        size_t position = 0;
        std::vector<uint8_t> replacement;  // Replace mode: the new contents until Close
        bool write_failed = false;
    };

    DosError OpenForWriting(DosFile& file, std::string_view name, FileMode mode) {
        Release(file);
        // This test comes before the map is touched, so a refused Create leaves the old contents
        // whole.
        if (write_protected) return Note(kDosWriteProtected);
        const std::string key(name);
        if (mode == FileMode::Create) files[key].clear();
        // Indexing alone adds an empty file when the name is new and leaves an existing one as it
        // is.
        if (mode == FileMode::Append) files[key];
        Attach(file, std::make_unique<State>(key), mode, key);
        return kDosOk;
    }
};

}  // namespace romsmith::testing_support
