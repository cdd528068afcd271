// A break outside held work ends the program at once; inside, it waits for
// the last guard and is told with where it arrived and what it waited for,
// unless it arrived at a question (an empty place), whose answer says it.
#include "shell/break_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace romsmith::shell {
namespace {

struct Breaks {
    Breaks() {
        control.SetReport([this](std::string_view text) { told.emplace_back(text); });
    }
    int ended = 0;
    std::vector<std::string> told;
    BreakControl control{[this] { ++ended; }};
};

TEST(BreakControl, ABreakOutsideHeldWorkEndsAtOnceAndTellsNothing) {
    Breaks breaks;
    breaks.control.Break();
    EXPECT_EQ(breaks.ended, 1);
    EXPECT_TRUE(breaks.told.empty());
}

TEST(BreakControl, AHeldBreakIsToldWithItsPlaceAndEndsWhenTheLastGuardGoes) {
    struct Case {
        const char* name;
        std::string cause;  // empty: none set
        std::string told;
    };
    const Case cases[] = {
        {"no cause known", "", "Ctrl-Break arrived while programming; held until the range was verified"},
        {"a signal", "Ctrl-Break (SIGTERM)",
         "Ctrl-Break (SIGTERM) arrived while programming; held until the range was verified"},
        {"the keys ran out", "input ended",
         "Ctrl-Break (input ended) arrived while programming; held until the range was verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Breaks breaks;
        if (!c.cause.empty()) breaks.control.SetCause([&c] { return c.cause; });
        std::string place = "while erasing";
        {
            BreakControl::Guard outer(breaks.control, [&place] { return place; });
            {
                BreakControl::Guard inner(breaks.control, [] { return std::string("at the inner work"); });
                place = "while programming";
                breaks.control.Break();
                place = "while verifying";  // where it arrived counts, not where it is told
                breaks.control.Break();     // a second break changes nothing
            }
            EXPECT_EQ(breaks.ended, 0) << "the outer guard still holds it";
            EXPECT_TRUE(breaks.control.Pending());
            outer.HeldUntil("the range was verified");
        }
        EXPECT_EQ(breaks.ended, 1);
        EXPECT_EQ(breaks.told, std::vector<std::string>{c.told});
        EXPECT_FALSE(breaks.control.Held());
    }
}

TEST(BreakControl, ABreakAtAQuestionEndsTheRunWithoutALine) {
    Breaks breaks;
    {
        BreakControl::Guard question(breaks.control, [] { return std::string(); });
        breaks.control.Break();
    }
    EXPECT_EQ(breaks.ended, 1);
    EXPECT_TRUE(breaks.told.empty());
}

TEST(BreakControl, AGuardWithoutABreakEndsNothing) {
    Breaks breaks;
    {
        BreakControl::Guard held(breaks.control, [] { return std::string("while programming"); });
    }
    EXPECT_EQ(breaks.ended, 0);
    breaks.control.Break();
    EXPECT_EQ(breaks.ended, 1) << "a break after the guard went ends at once";
}

}  // namespace
}  // namespace romsmith::shell
