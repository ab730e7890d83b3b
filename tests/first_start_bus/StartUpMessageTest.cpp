// The main program's start-up services on a first start whose session bus
// answers but offers no asset server: the message box that says so shows the
// program's own text naming the server, once, and the drivers are then
// served in the program.

#include "devices/AssetServerConnection.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "mainapp/ProgramServices.h"
#include "testsupport/TempFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
