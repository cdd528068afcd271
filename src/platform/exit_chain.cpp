/*
 * Runs the procedures from the back of a list, then hands the exit code to the terminator, with
 * std::exit behind it.
 */
#include "platform/exit_chain.h"

#include <cstdlib>
#include <utility>

namespace romsmith {

ExitChain::ExitChain(Terminator terminator) : terminator_(std::move(terminator)) {}

void ExitChain::Add(Procedure procedure) { procedures_.push_back(std::move(procedure)); }

void ExitChain::End(int exit_code) {
    while (!procedures_.empty()) {
        Procedure next = std::move(procedures_.back());
        // Removed before it runs, so a nested End goes on with the older ones.
        procedures_.pop_back();
        next();
    }
    EndWithoutProcedures(exit_code);
}

void ExitChain::EndWithoutProcedures(int exit_code) {
    if (terminator_) terminator_(exit_code);
    std::exit(exit_code);
}

}  // namespace romsmith
