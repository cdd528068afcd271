#include "shell/write_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace romsmith::shell {
namespace {

// A run's steps (the chip selected, detection and the backup read done, one
// write range, the exit procedures) under a policy: whether the gate was
// open at each step, and what the log said.
struct GateRun {
    bool open_for_detection = false;
    bool open_after_read = false;
    bool open_in_range = false;
    bool open_after_range = false;
    bool open_at_end = true;
    std::vector<std::string> log;
};

GateRun RunWith(WriteGatePolicy policy) {
    GateRun run;
    WriteGate gate([](bool) { return true; }, [&run](std::string_view text) { run.log.emplace_back(text); });
    gate.SetPolicy(policy);
    gate.OpenForTarget();
    run.open_for_detection = gate.IsOpen();
    gate.TargetRead();
    run.open_after_read = gate.IsOpen();
    {
        WriteGate::Range range(gate);
        run.open_in_range = gate.IsOpen();
    }
    run.open_after_range = gate.IsOpen();
    gate.Close();
    run.open_at_end = gate.IsOpen();
    return run;
}

TEST(WriteGate, EachPolicyOpensForDetectionAndOnlyTheWritingOnesForARange) {
    struct Case {
        const char* name;
        WriteGatePolicy policy;
        bool open_after_read, open_in_range, open_after_range;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"session", WriteGatePolicy::Session, true, true, true, {}},
        {"per write",
         WriteGatePolicy::PerWrite,
         false,
         true,
         false,
         {"Flash write access on", "Flash write access off", "Flash write access on", "Flash write access off"}},
        {"detection only",
         WriteGatePolicy::DetectionOnly,
         false,
         false,
         false,
         {"Flash write access on", "Flash write access off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GateRun run = RunWith(c.policy);
        EXPECT_TRUE(run.open_for_detection) << "detection's ID commands are writes";
        EXPECT_EQ(run.open_after_read, c.open_after_read);
        EXPECT_EQ(run.open_in_range, c.open_in_range);
        EXPECT_EQ(run.open_after_range, c.open_after_range);
        EXPECT_FALSE(run.open_at_end);
        EXPECT_EQ(run.log, c.log);
    }
}

// A redetection selects the chip again: a detection-only gate opens for it
// once more and still never for a write.
TEST(WriteGate, ADetectionOnlyGateOpensAgainForARedetectionOnly) {
    std::vector<bool> switched;
    WriteGate gate(
        [&switched](bool on) {
            switched.push_back(on);
            return true;
        },
        [](std::string_view) {});
    gate.SetPolicy(WriteGatePolicy::DetectionOnly);
    gate.OpenForTarget();
    gate.TargetRead();
    gate.Close();
    gate.OpenForTarget();
    gate.TargetRead();
    { WriteGate::Range range(gate); }
    EXPECT_EQ(switched, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace romsmith::shell
