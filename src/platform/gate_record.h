#pragma once
// Where a write gate's closed state is kept while the gate is open: a run
// that dies with the gate open leaves it for the next run, which restores
// it before anything else. A DOS PC keeps none, since its gate closes when
// it is switched off.
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace romsmith {

class GateRecordStore {
public:
    virtual ~GateRecordStore() = default;
    // The record a run left behind; nullopt when there is none.
    virtual std::optional<std::string> Load() = 0;
    // Replaces the record; the error says why it was not kept.
    virtual Result<void> Store(std::string_view text) = 0;
    // The gate is closed: nothing is left to restore.
    virtual void Remove() = 0;
};

}  // namespace romsmith
