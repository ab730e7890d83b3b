// Two cases that do nothing, in a program built as every bus test program
// is (with the clean-up of services before each case,
// testsupport/BusServicesEachCase.cpp), for the check of that clean-up
// (check-bus-cleanup.sh): the program runs only under that check.

#include <gtest/gtest.h>

namespace
{
TEST(BusCleanupFixture, First)
{
    SUCCEED();
}

TEST(BusCleanupFixture, Second)
{
    SUCCEED();
}
} // namespace
