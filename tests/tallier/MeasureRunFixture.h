#pragma once
// A test whose sequence has a signal measurement step (band "Band 1" on
// "Path 1", all three detectors) after its sweep, which is off: run on the
// sequence's worker against the simulated receiver (SweepFixture). The main
// window answers as the signal-list view, showing every signal of the
// test's list.

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/tallier/MeasureProcess.h"
#include "rangor/SweepFixture.h"

class MeasureRun : public SweepFixture
{
protected:
    // simulatorIni: the simulated receiver's INI text.
    explicit MeasureRun(const char* simulatorIni = SIMULATOR_INI) : SweepFixture(simulatorIni) {}

    void SetUp() override
    {
        SweepFixture::SetUp();
        m_pSweep->Enable(false);
        m_pMeasure = new CMeasureProcess;
        m_pMeasure->SetName("Measure");
        m_pSequence->AddSubNode(m_pMeasure);
        m_pBand = new CBand;
        m_pBand->SetName("Band 1");
        m_pMeasure->AddSubNode(m_pBand);
        m_pBand->SetPath("Path 1");
        for (unsigned int i = 0; i < 3; ++i)
            m_pBand->SetReceiverStateEnabled(i, true);
        m_pSession->pGetSignalList()->AddView(m_pMainWnd.get());
        // The main window answers as the signal-list view, showing every
        // signal of the list: a step of the sequence measures those.
        m_app.m_pListView = m_pMainWnd.get();
        m_pSession->SetMainFrame(m_pMainWnd.get());
    }

    // A signal of the test's list at freq (Hz) with that peak value (dBm).
    CSignal* AddSignal(double freq, float peak)
    {
        return m_pSession->Insert(new CSignal(freq, peak));
    }

    // The texts of the "Measuring ..." statuses.
    size_t nMeasuringStatuses() const
    {
        size_t n = 0;
        for (const CFakeMainWindow::Status& status : m_pMainWnd->GetStatuses())
            n += status.sText.Find("Measuring ") == 0;
        return n;
    }

    CMeasureProcess* m_pMeasure = nullptr;
    CBand* m_pBand = nullptr;
};
