#pragma once
// A test for the signal list and the undo manager: a CSession that offers
// the services they ask of the current test (percentage, undo manager, limit
// lines, signal insertion, traces, the resources-and-setup tree), installed
// in a fake application, and a user-interface thread (headless loop) that
// owns recording views.

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingTarget.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <shared_mutex>
#include <type_traits>
#include <vector>

// The interface as a second base only while the test does not offer it
// itself.
struct CNoServices
{
};
using ServicesBase = std::conditional_t<std::is_base_of_v<ISessionServices, CSession>, CNoServices,
                                        ISessionServices>;

class CServicesSession : public CSession, public ServicesBase
{
public:
    CServicesSession()
    {
        m_signals.SetLock(&m_lock);
        m_signals.SetParent(this);
    }
    ~CServicesSession() override
    {
        m_undo.ClearTreeNodesUndo();
        m_undo.ClearStack();
        for (CCompositeTrace* trace : m_traces)
            delete trace;
    }

    float fGetPercentFreqUncert() const override { return m_fPercent; }
    CUndoManager* pGetUndoMgr() override { return &m_undo; }
    CLimitLine* pGetLimitLine(const CString& name) const override
    {
        auto it = m_limitLines.find(name);
        return it == m_limitLines.end() ? nullptr : it->second.get();
    }
    void Insert(std::vector<CSignal*>& signals) override { m_signals.Insert(signals, this); }
    CCompositeTrace* Insert(CCompositeTrace* trace) override
    {
        for (CCompositeTrace* held : m_traces)
            if (held->sGetName() == trace->sGetName())
                return held;
        m_traces.insert(m_traces.begin(), trace);
        return trace;
    }
    void GetCompositeTraceNames(std::vector<CString>& names) override
    {
        for (CCompositeTrace* trace : m_traces)
            names.push_back(trace->sGetName());
    }
    CTreeNode* pGetResourcesAndSetup() const override { return m_pResources; }
    void SetAutoAddResources(bool autoAdd) override { m_autoAddCalls.push_back(autoAdd); }

    float m_fPercent = 20.0f;
    std::shared_mutex m_lock;
    CSignalList m_signals;
    CUndoManager m_undo;
    std::map<CString, std::unique_ptr<CLimitLine>> m_limitLines;
    std::vector<CCompositeTrace*> m_traces;
    CTreeNode* m_pResources = nullptr;
    std::vector<bool> m_autoAddCalls;
};

class SignalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_app.m_pSession = &m_session;
        m_app.m_pMainWnd = m_mainWnd;
    }
    void TearDown() override
    {
        m_app.m_pSession = nullptr;
        m_app.m_pMainWnd = nullptr;
    }

    // A view owned by the user-interface thread.
    CRecordingTarget* MakeView()
    {
        CRecordingTarget* view = m_gui.Invoke([] { return new CRecordingTarget(); });
        m_views.push_back(view);
        return view;
    }

    static CSignal* MakeSignal(double freq, float peak, float uncertainty = NOVAL)
    {
        auto* signal = new CSignal(freq, peak);
        signal->SetFreqUncertainty(uncertainty);
        return signal;
    }

    // The list's signals in frequency order.
    std::vector<CSignal*> All()
    {
        std::vector<CSignal*> signals;
        m_session.m_signals.GetSignalList(nullptr, signals);
        return signals;
    }

    CHeadlessLoop m_gui;
    CFakeMainWindow* m_mainWnd = m_gui.Invoke([] { return new CFakeMainWindow(); });
    std::vector<CRecordingTarget*> m_views;
    CFakeApplication m_app;
    CServicesSession m_session;

public:
    ~SignalsTest() override
    {
        m_gui.Invoke(
            [this]
            {
                for (CRecordingTarget* view : m_views)
                    delete view;
                delete m_mainWnd;
            });
    }
};
