#pragma once
// How a test program ends: as its run of the cases says, except that
// - a run in which no case passed or failed and at least one was skipped, or
//   whose filter named only disabled cases, ends with SKIPPED_EXIT_CODE,
//   which CTest counts as skipped;
// - a run whose filter named no case at all (a case renamed since its
//   program was listed) fails, saying so.
// A process with a failed case always ends as failed, whatever else it
// printed. Listing the cases (--gtest_list_tests) ends as GoogleTest says.
// Header-only.

#include <gtest/gtest.h>

#include <cstdio>

inline constexpr int SKIPPED_EXIT_CODE = 77;

inline int nTestProgramExit(int nRunAllTests)
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (nRunAllTests != 0 || GTEST_FLAG_GET(list_tests) || run.successful_test_count() > 0)
        return nRunAllTests;
    if (run.skipped_test_count() > 0 || run.reportable_disabled_test_count() > 0)
        return SKIPPED_EXIT_CODE;
    if (run.test_to_run_count() == 0)
    {
        std::fprintf(stderr, "No case of this program matches the filter %s.\n",
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return nRunAllTests;
}
