#pragma once
// How a test program ends: as its run of the cases says, except that a run
// in which no case passed or failed and at least one was skipped ends with
// SKIPPED_EXIT_CODE, which CTest counts as skipped. A process with a failed
// case always ends as failed, whatever else it printed. Header-only.

#include <gtest/gtest.h>

inline constexpr int SKIPPED_EXIT_CODE = 77;

inline int nTestProgramExit(int nRunAllTests)
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (nRunAllTests == 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0 &&
        run.skipped_test_count() > 0)
        return SKIPPED_EXIT_CODE;
    return nRunAllTests;
}
