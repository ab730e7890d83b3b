#pragma once
// The measure sheet's and the measure views' tests: a test (installed as the
// application's) with the signal path "Path 1" holding the simulated
// receiver "Rx" of an in-process asset server, three signals at 50, 100 and
// 200 MHz, a main window that records what it is sent, and a signal-list
// view that answers the sheet's questions: all three rows shown, the rows
// in m_selected selected. Display unit MHz unless a test changes it. A run
// a test starts has ended before the test goes.

#include "ordovan/Signal.h"
#include "platform/MessageQueue.h"
#include "platform/Messages.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/FreqRange.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/SimulatedReceiverFixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

class MeasureFixture : public SimulatedReceiverFixture
{
protected:
    void SetUp() override
    {
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_pMainWnd = &m_main;
        m_app.m_pListView = &m_list;
        m_list.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam)
                          { return Answer(message, wParam, lParam); });
        SimulatedReceiverFixture::SetUp();
        m_parts.pReceiver->SetModel("ZR-Simulator");
        m_pSession->SetMainFrame(&m_main);
        for (double freq : {50e6, 100e6, 200e6})
            m_rows.push_back(m_pSession->Insert(new CSignal(freq, 10.0f)));
    }

    void TearDown() override
    {
        WaitForRunEnd();
        SimulatedReceiverFixture::TearDown();
    }

    // Delivers messages until the test's run has ended (at most a minute).
    void WaitForRunEnd()
    {
        if (!m_pSession || !m_pSession->pGetSequence())
            return;
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_pSession->pGetSequence()->bIsRunning() && std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        queue->DeliverPending();
        EXPECT_FALSE(m_pSession->pGetSequence()->bIsRunning());
    }

    CMeasureProcess* Process()
    {
        return dynamic_cast<CMeasureProcess*>(m_pSession->pGetInteractiveMeasure());
    }

    // The list view's answers: all rows shown, the selected ones, the rows
    // within a range.
    LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* out = reinterpret_cast<std::vector<CSignal*>*>(lParam);
        if (message == WM_GET_VIEWED_SIGNALS)
            *out = m_rows;
        else if (message == WM_GET_SELECTED_SIGNALS)
            *out = m_selected;
        else if (message == WM_GET_SIGNALS_FROM_RANGE)
        {
            const auto* range = reinterpret_cast<const CFreqRange*>(wParam);
            const double low = std::min(range->dGetStartFreq(), range->dGetStopFreq());
            const double high = std::max(range->dGetStartFreq(), range->dGetStopFreq());
            for (CSignal* row : m_rows)
                if (row->dGetFreq() >= low && row->dGetFreq() <= high)
                    out->push_back(row);
        }
        return 0;
    }

    CRecordingTarget m_main;
    CRecordingTarget m_list;
    std::vector<CSignal*> m_rows;
    std::vector<CSignal*> m_selected;
};
