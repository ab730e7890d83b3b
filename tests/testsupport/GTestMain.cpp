// The main of the test binaries without a user interface (those with one
// have QtTestMain.cpp): runs the cases as CaseRun.h says.

#include "testsupport/CaseRun.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    CaseRun run;
    ::testing::InitGoogleTest(&argc, argv);
    return run.nRun();
}
