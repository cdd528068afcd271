#pragma once
// The chain of exit procedures every way out of the program passes through:
// procedures run last-added first (the shell's exit handler before the
// extended-memory release), then the process ends with the exit code.
#include <functional>
#include <vector>

namespace romsmith {

class ExitChain {
public:
    using Procedure = std::function<void()>;
    using Terminator = std::function<void(int exit_code)>;

    // The terminator ends the process; tests replace it with one that throws.
    explicit ExitChain(Terminator terminator);

    void Add(Procedure procedure);
    // Runs every procedure once (a procedure that ends the program again
    // from inside the chain does not rerun those already run), then ends.
    [[noreturn]] void End(int exit_code);
    // Ends without the exit procedures, as the processor's reset entry does.
    [[noreturn]] void EndWithoutProcedures(int exit_code);

private:
    std::vector<Procedure> procedures_;
    Terminator terminator_;
};

// Exit codes of the program.
namespace exit_code {
constexpr int kSuccess = 0;
constexpr int kFatal = 1;
constexpr int kHostUsage = 2;
constexpr int kFlashFailed = 3;
constexpr int kPowerFailed = 4;
constexpr int kStateNotSaved = 5;  // the machine's state could not be written back
constexpr int kOutputLost = 6;     // standard output, a trace or the screen dump could not be written
constexpr int kVerifyDiffers = 7;  // --verify: the chip does not hold the image
constexpr int kCtrlBreak = 255;
}  // namespace exit_code

}  // namespace romsmith
