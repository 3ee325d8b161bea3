/*
 * Checks how VRK_ASSERT and VRK_CHECK report a failure through a replaceable handler. The fixture
 * installs a handler that throws, which turns a failure into an exception a test can catch, and
 * puts the previous one back afterwards because the setting is global. When a handler returns,
 * VRK_CHECK gives false and the program goes on, while VRK_ASSERT still aborts. Cases that abort
 * run as death tests outside the fixture.
 */
#include "platform/assertion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AssertionFailure {
    std::string expression;
    std::string file;
    int line;
};

void throwFailure(const char* expression, const char* file, int line)
{
    throw AssertionFailure{expression, file, line};
}

void returnQuietly(const char*, const char*, int) {}

class Assertion : public ::testing::Test {
protected:
    void SetUp() override { previous_ = platform::setAssertionHandler(&throwFailure); }
    void TearDown() override { platform::setAssertionHandler(previous_); }

private:
    platform::AssertionHandler previous_ = nullptr;
};

TEST_F(Assertion, ReportsExpressionFileAndLine)
{
    int count = 2;
    int line = 0;
    try {
        // Must stay directly above the assertion, whose line it computes.
        line = __LINE__ + 1;
        VRK_ASSERT(count > 0 && count < 2);
        FAIL() << "no failure reported";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.expression, "count > 0 && count < 2");
        EXPECT_NE(failure.file.find("assertion_test.cpp"), std::string::npos) << failure.file;
        EXPECT_EQ(failure.line, line);
    }
}

TEST_F(Assertion, PassingCheckEvaluatesOnce)
{
    int evaluations = 0;
    // A macro that evaluated its argument twice would leave 2.
    VRK_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);
    // Without braces this compiles only if the macro is a single statement.
    if (evaluations == 1)
        VRK_ASSERT(evaluations);
    else
        FAIL();
}

TEST_F(Assertion, InstallingReturnsThePreviousHandler)
{
    EXPECT_EQ(platform::setAssertionHandler(&returnQuietly), &throwFailure);
    EXPECT_EQ(platform::setAssertionHandler(&throwFailure), &returnQuietly);
}

TEST_F(Assertion, CheckGoesOnWhenTheHandlerReturns)
{
    int evaluations = 0;
    EXPECT_TRUE(VRK_CHECK(++evaluations == 1));
    EXPECT_EQ(evaluations, 1);
    EXPECT_THROW(static_cast<void>(VRK_CHECK(evaluations == 2)), AssertionFailure);
    platform::setAssertionHandler(&returnQuietly);
    EXPECT_FALSE(VRK_CHECK(evaluations == 2));
    // Null selects the default handler, which prints; VRK_CHECK still returns.
    platform::setAssertionHandler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(VRK_CHECK(evaluations > 5));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Assertion failed: evaluations > 5, file "),
              std::string::npos);
}

TEST(AssertionDeathTest, DefaultHandlerPrintsAndAborts)
{
    // This style starts the test binary afresh for the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VRK_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3, file .*assertion_test\\.cpp, line [0-9]+");
}

TEST(AssertionDeathTest, HandlerThatReturnsStillAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::setAssertionHandler(&returnQuietly);
            VRK_ASSERT(false);
        },
        "");
}

}  // namespace
