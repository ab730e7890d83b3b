// Cases with known outcomes for the check of the test grouping
// (check-groups.sh). Several fail or end the process on purpose: the program
// runs only under that check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{
TEST(SkipBesidePass, Passes)
{
    SUCCEED();
}

TEST(SkipBesidePass, Skips)
{
    GTEST_SKIP() << "skipped beside a case that passes";
}

TEST(OnlySkips, Skips)
{
    GTEST_SKIP() << "the only case of its process, skipped";
}

TEST(EarlyExit, EndsTheProcessWithSuccess)
{
    std::exit(0);
}

TEST(EarlyExit, FailsAfterIt)
{
    FAIL() << "runs only if the process goes on after the case before";
}

// Two ends that run no handler of exit(): quick_exit() runs only its own
// handlers, _exit() none (here with the skip code).
TEST(EarlyExit, QuickExitWithSuccess)
{
    std::quick_exit(0);
}

TEST(EarlyExit, ImmediateExitWithTheSkipCode)
{
    ::_exit(77);
}

// The only case of its process, disabled: the process runs no case.
TEST(OnlyDisabled, DISABLED_FailsIfRun)
{
    FAIL() << "a disabled case runs only when asked for";
}

// Listed as "Holds/0  # GetParam() = "["": an unmatched bracket in the
// listing, before the suite that fails.
class Printed : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Printed, Holds)
{
    EXPECT_EQ(GetParam(), "[");
}

INSTANTIATE_TEST_SUITE_P(Bracket, Printed, ::testing::Values(std::string("[")));

class Later : public ::testing::TestWithParam<int>
{
};

TEST_P(Later, Fails)
{
    FAIL() << "listed after the bracket";
}

INSTANTIATE_TEST_SUITE_P(AfterBracket, Later, ::testing::Values(0));
} // namespace
