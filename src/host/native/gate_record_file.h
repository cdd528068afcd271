#pragma once
// The write gate's record as a file beside the run lock: root's own, mode
// 0600, never followed through a symbolic link, so nobody else can plant
// or read what the next run writes into the chipset.
#include <optional>
#include <string>
#include <string_view>

#include "platform/gate_record.h"

namespace romsmith::host {

class GateRecordFile final : public GateRecordStore {
public:
    explicit GateRecordFile(std::string path) : path_(std::move(path)) {}

    std::optional<std::string> Load() override;
    Result<void> Store(std::string_view text) override;
    void Remove() override;

private:
    std::string path_;
};

}  // namespace romsmith::host
