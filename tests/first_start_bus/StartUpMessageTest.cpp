// The main program's start-up services on a first start whose session bus
// answers but offers no asset server: the message box that says so shows the
// program's own text naming the server, once, and the drivers are then
// served in the program. A closing signal while that box is up ends the
// program as at any other time.

#include "devices/AssetServerConnection.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "mainapp/ProgramServices.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

TEST(StartUpMessage, TheUnreachableServerIsNamedInTheProgramsText)
{
    // Every box shown is recorded and answered.
    std::vector<std::string> texts;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout,
                     [&texts]
                     {
                         if (auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                         {
                             texts.push_back(box->text().toStdString());
                             box->accept();
                         }
                     });
    answer.start(10);
    TempFolder program;
    program_services::Install(CString(program.Path().string() + "/"));
    answer.stop();
    {
        CAssetServerConnection server;
        EXPECT_EQ(dynamic_cast<CKorbelServerProxy*>(server.pGetServer()), nullptr);
    }
    program_services::Uninstall();

    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts.front(),
                ::testing::HasSubstr("The asset server KorbelHost (com.vosbeck.KorbelHost) cannot "
                                     "be reached on the session bus."));
}

// The program started offscreen, where nobody answers the warning that the
// asset server cannot be reached: its closing signals are handled from
// before that first box of start-up, and SIGTERM then ends it with exit
// code 0 (the box and the first start's questions cancelled).
TEST(StartUpMessage, AClosingSignalDuringTheWarningEndsTheProgram)
{
    using namespace std::chrono_literals;
    ChildProcess program(Z3107K_PROGRAM, {}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(bEventually([&] { return program.bCatches(SIGTERM); }, 120s));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(120s), 0);
}
