// The sweep sheet as the main window's Sweep command shows it, through the
// program's dialogs, over a real test on the simulated receiver: Run and Done
// store the settings and answer as the command needs, and a receiver that
// cannot be connected ends the command after its report instead of escaping.

#include "devices/EMIReceiver.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/sweep/SweepDlg2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace
{
// The program's start-up steps without the library.
class NoLibrarySteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
};

class SweepCommandTest : public SimulatedMainWindowFixture<NoLibrarySteps>
{
protected:
    void SetUp() override
    {
        SimulatedMainWindowFixture::SetUp();
        m_parts = simulated_sweep::Build(Test());
        m_pSweep = new CCompositeSweepProcess;
        Test().SetInteractiveCompositeSweep(m_pSweep);
        m_pSweep->SetOutputTraceName("Scan");
        m_pSweep->GetDefaultBand().SetStartFreq(30e6);
        m_pSweep->GetDefaultBand().SetStopFreq(300e6);
    }

    // Clicks the button of that id on the sheet once it runs.
    static void ClickWhenShown(int id)
    {
        QTimer::singleShot(0,
                           [id]
                           {
                               auto* sheet =
                                   dynamic_cast<CSweepDlg2*>(QApplication::activeModalWidget());
                               ASSERT_NE(sheet, nullptr);
                               sheet->findChild<QPushButton*>(QString::number(id))->click();
                           });
    }

    simulated_sweep::Parts m_parts;
    CCompositeSweepProcess* m_pSweep = nullptr;
};
} // namespace

TEST_F(SweepCommandTest, TheProgramsSweepSheetAnswersRunAndStoresOnDone)
{
    CMainDialogs dialogs;
    CMainFrame& frame = *m_app->pGetMainFrame();
    const std::pair<int, bool> cases[] = {{IDCANCEL, false}, {IDOK, true}};
    for (const auto& [button, answer] : cases)
    {
        Test().SetActiveRunSel("Test Sequence");
        m_pSweep->SetOutputTraceName(button == IDOK ? "Run" : "Done");
        ClickWhenShown(button);
        EXPECT_EQ(dialogs.bSweepSheet(frame, Test(), *m_pSweep), answer) << button;
        EXPECT_EQ(Test().sGetActiveRunSel(), "Sweep") << button;
        EXPECT_EQ(Test().pGetInteractiveProcess(), m_pSweep) << button;
        EXPECT_EQ(m_pSweep->GetDefaultBand().sGetPath(), "Path 1") << button;
    }
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
}

TEST_F(SweepCommandTest, AnUnconnectableReceiverEndsTheCommandAfterItsReport)
{
    m_parts.pReceiver->SetName("Ghost");
    CMainDialogs dialogs;
    EXPECT_FALSE(dialogs.bSweepSheet(*m_app->pGetMainFrame(), Test(), *m_pSweep));
    // Each attempt to connect has been reported, and nothing else.
    const std::vector<unsigned int> ids = ui_test::Messages().GetIds();
    EXPECT_FALSE(ids.empty());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4813u), static_cast<long>(ids.size()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
