// The main of the user-interface test binaries: a QApplication on the
// offscreen platform, user messages recorded afresh for every test, and the
// option --png=<folder> for the pictures the tests take.

#include "testsupport/QtTestSupport.h"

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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--png=", 6) == 0)
            ui_test::PngFolder() = QString::fromLocal8Bit(argv[i] + 6);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMessages);
    return RUN_ALL_TESTS();
}
