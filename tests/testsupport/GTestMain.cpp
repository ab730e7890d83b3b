// The main of the test binaries without a user interface (those with one
// have QtTestMain.cpp): runs the cases and ends as TestOutcome.h says.

#include "testsupport/TestOutcome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return nTestProgramExit(RUN_ALL_TESTS());
}
