// The main of the user-interface test binaries: a QApplication on the
// offscreen platform (a binary of real-display tests, on the X platform, is
// shown on the display EMI_TEST_DISPLAY names; without one it runs
// offscreen and its tests skip), user messages recorded afresh for every
// test, and the option --png=<folder> for the pictures the tests take. Each
// process runs in a fresh current folder and with a fresh profile folder of
// its own: the program keeps its library under a relative name and its
// settings in the user's profile, and test processes started side by side
// from one build folder must neither open the library another one is still
// making nor read settings another one left (or the developer's own).

#include "testsupport/CaseRun.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace
{
class FreshMessages : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { ui_test::ResetMessages(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ui_test::DropMessages(); }
};
} // namespace

int main(int argc, char** argv)
{
    CaseRun run;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "xcb") == 0)
    {
        if (const char* display = ui_test::pRealDisplay())
            ::setenv("DISPLAY", display, 1);
        else
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--png=", 6) == 0)
            ui_test::PngFolder() = QString::fromLocal8Bit(argv[i] + 6);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMessages);
    const ConfigHome profiles;
    const TempFolder folder;
    const CurrentFolder current(folder.Path());
    return run.nRun();
}
