#pragma once
// The sweep dialog's tests: a test (installed as the application's) with the
// signal path "Path 1" holding the simulated receiver "Rx" of an in-process
// asset server, and an interactive sweep process whose default band covers
// 30 to 300 MHz. Display units MHz and dBuV unless a test changes them. The
// simulator's control is held for the fault injections; the dialog a test
// opens goes before the test.

#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedReceiverFixture.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "vistal/ui/sweep/SweepPageSettings.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <memory>

class SweepDlgFixture : public SimulatedReceiverFixture
{
protected:
    void SetUp() override
    {
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBUV;
        SimulatedReceiverFixture::SetUp();
        NewSweep();
        m_pControl = Simulator();
        ASSERT_NE(m_pControl, nullptr);
    }

    // A new interactive sweep of the test, into "Scan" from 30 to 300 MHz.
    void NewSweep()
    {
        m_pProcess = new CCompositeSweepProcess;
        m_pProcess->SetOutputTraceName("Scan");
        m_pSession->SetInteractiveCompositeSweep(m_pProcess);
        Band().SetStartFreq(30e6);
        Band().SetStopFreq(300e6);
    }

    void TearDown() override
    {
        m_pDlg.reset();
        SimulatedReceiverFixture::TearDown();
    }

    CBand& Band() { return m_pProcess->GetDefaultBand(); }

    // The dialog on the interactive sweep, as the main window makes it; with
    // create, its windows made as showing it does (the range page).
    CSweepDlg2& Open(bool create = true)
    {
        m_pDlg = std::make_unique<CSweepDlg2>(m_pSession.get(), *m_pProcess, nullptr, "", 0);
        if (create)
            m_pDlg->Create();
        return *m_pDlg;
    }
    CSweepPageRange& Range() { return m_pDlg->GetRangePage(); }
    CSweepPageSettings& Settings() { return m_pDlg->GetSettingsPage(); }

    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pDlg.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Types text into an edit box, as the user does before leaving it.
    void Type(int id, const char* text) { Control<QLineEdit>(id)->setText(text); }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    // A button pressed with the mouse: the press takes the focus, the
    // release clicks.
    void Press(int id)
    {
        auto* button = Control<QAbstractButton>(id);
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    }

    CCompositeSweepProcess* m_pProcess = nullptr;
    ISimulatorControl* m_pControl = nullptr;
    std::unique_ptr<CSweepDlg2> m_pDlg;
};
