#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace romsmith {
namespace {

struct Base {
    virtual ~Base() = default;
    virtual int Number() const { return 1; }
};
struct Derived : Base {
    int Number() const override { return 2; }
};

Result<std::unique_ptr<Base>> MakeDerived() { return std::make_unique<Derived>(); }

TEST(Result, HoldsAValueOrAnError) {
    Result<std::string> value = std::string("flash.bin");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, "flash.bin");
    EXPECT_EQ(value->size(), 9u);

    Result<std::string> failed = Error("flash.bin: holds 0 bytes");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), "flash.bin: holds 0 bytes");
    EXPECT_EQ(failed.error().message(), "flash.bin: holds 0 bytes");
}

TEST(Result, AStringValueIsNeverTakenForAnError) {
    // A text value, even an empty one, is a value: only an Error fails.
    Result<std::string> empty = std::string();
    EXPECT_TRUE(empty.ok());
    Result<std::string> from_literal = "text";
    EXPECT_TRUE(from_literal.ok());
    EXPECT_EQ(*from_literal, "text");
}

TEST(Result, MovesOutMoveOnlyValuesAndConvertsThem) {
    Result<std::unique_ptr<Base>> made = MakeDerived();
    ASSERT_TRUE(made.ok());
    std::unique_ptr<Base> taken = std::move(made).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Number(), 2);

    Result<std::vector<int>> bytes = std::vector<int>{1, 2, 3};
    std::vector<int> moved = std::move(bytes).value();
    EXPECT_EQ(moved.size(), 3u);
}

TEST(Result, VoidResultSaysOnlyWhetherItWorked) {
    Result<void> worked;
    EXPECT_TRUE(worked.ok());
    Result<void> failed = Error("cannot write the screen dump");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), "cannot write the screen dump");
}

// TRY: steps run in order, and the first failure ends the caller with its
// error; the steps after it never run.
struct Steps {
    std::vector<std::string> ran;
    std::string failing;
    Result<void> Step(const std::string& name) {
        ran.push_back(name);
        if (name == failing) return Error(name + " failed");
        return {};
    }
    Result<int> StepWithValue(const std::string& name) {
        ran.push_back(name);
        if (name == failing) return Error(name + " failed");
        return 7;
    }
    Result<int> All() {
        TRY(Step("first"));
        TRY(StepWithValue("second"));
        TRY(Step("third"));
        return int(ran.size());
    }
};

TEST(Result, TryHandsTheFirstFailureToTheCaller) {
    struct Case {
        std::string failing;
        std::vector<std::string> ran;
        std::string error;  // empty: all worked
    };
    const Case cases[] = {
        {"", {"first", "second", "third"}, ""},
        {"first", {"first"}, "first failed"},
        {"second", {"first", "second"}, "second failed"},
        {"third", {"first", "second", "third"}, "third failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("failing: " + c.failing);
        Steps steps;
        steps.failing = c.failing;
        Result<int> all = steps.All();
        EXPECT_EQ(steps.ran, c.ran);
        EXPECT_EQ(all.ok(), c.error.empty());
        if (all.ok()) {
            EXPECT_EQ(*all, 3);
        } else {
            EXPECT_EQ(all.message(), c.error);
        }
    }
}

}  // namespace
}  // namespace romsmith
