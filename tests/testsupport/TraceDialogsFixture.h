#pragma once
// The test both trace dialogs' views are shown over: a current test with
// the traces "Peak" (peak detector), "Avg" (average detector) and "Diff"
// (an A-B trace), and a sequence of a sweep writing "Scan", a trace math
// step making "Max1", "Min1" and "StepDiff", an add-peaks step, a second
// trace math step and a later sweep writing "LateScan"; the limit lines
// "Class A" (margin -6 dB in the add-peaks step) and "Class B" (-3 dB). Profiles go to a
// temporary folder; the test owns everything made here.

#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TraceDialogsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_app.m_pSession = &m_session;
        AddTrace("Peak", DETECTOR_PEAK, TRACETYPE_MEASURED);
        AddTrace("Avg", DETECTOR_AVERAGE, TRACETYPE_MEASURED);
        AddTrace("Diff", DETECTOR_PEAK, TRACETYPE_AB);
        auto* lines = new CTestResourceFolder;
        lines->SetName("Limit Lines");
        m_session.SetLimitLines(lines);
        for (const char* name : {"Class B", "Class A"})
            m_session.Insert(new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                            FREQ_MHZ, AMP_DBM, 6));
        m_pSequence = new CSequence(false);
        m_session.SetSequence(m_pSequence);
        m_pSequence->AddSubNode(Sweep("Sweep", "Scan"));
        m_pFirstMath = new CTraceMathProcess;
        m_pFirstMath->SetName("Trace Operations");
        m_pFirstMath->SetMaxTraceName("Max1");
        m_pFirstMath->SetMinTraceName("Min1");
        m_pFirstMath->SetDiffTraceName("StepDiff");
        m_pSequence->AddSubNode(m_pFirstMath);
        m_pAddPeaks = new CTraceToRosteless;
        m_pAddPeaks->SetName("Add Peaks to List");
        m_pAddPeaks->SetLimitMargin(
            {CLimitMargin("Class A", true, -6), CLimitMargin("Class B", true, -3)});
        m_pSequence->AddSubNode(m_pAddPeaks);
        m_pSecondMath = new CTraceMathProcess;
        m_pSecondMath->SetName("Trace Operations 2");
        m_pSecondMath->SetMaxTraceName("Own Max");
        m_pSequence->AddSubNode(m_pSecondMath);
        m_pSequence->AddSubNode(Sweep("Late", "LateScan"));
    }
    void TearDown() override { m_app.m_pSession = nullptr; }

    // A trace of two points whose state has the detector.
    void AddTrace(const char* name, DETECTOR detector, TRACETYPE type)
    {
        auto* trace = new CCompositeTrace(name, 0, type, 0.0, 0.0);
        CReceiverState state;
        state.SetStartFreq(1e6);
        state.SetStopFreq(2e6);
        state.SetDetector(detector);
        const float amplitudes[2] = {-50.0f, -51.0f};
        const CTrace corrections(2, 1e6, 2e6, INTERPOLATION_LINEAR);
        trace->Insert(2, amplitudes, corrections, corrections, state);
        m_session.Insert(trace);
    }
    static CCompositeSweepProcess* Sweep(const char* name, const char* output)
    {
        auto* sweep = new CCompositeSweepProcess;
        sweep->SetName(name);
        sweep->SetOutputTraceName(output);
        return sweep;
    }

    // The control of that id below root (a failure when there is none).
    template <class T> static T* Control(const QWidget& root, int id)
    {
        T* control = ui_test::pFindControl<T>(&root, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // The entries of a list or combo box, in order; ticked entries of a
    // list end in " *".
    static std::string Entries(const QListWidget& list)
    {
        std::string text;
        for (int row = 0; row < list.count(); ++row)
            text += (row ? "|" : "") + list.item(row)->text().toStdString() +
                    (list.item(row)->checkState() == Qt::Checked ? " *" : "");
        return text;
    }
    static std::string Entries(const QComboBox& combo)
    {
        std::string text;
        for (int row = 0; row < combo.count(); ++row)
            text += (row ? "|" : "") + combo.itemText(row).toStdString();
        return text;
    }

    ConfigHome m_config;
    CFakeApplication m_app;
    CSession m_session{false};
    CSequence* m_pSequence = nullptr;
    CTraceMathProcess* m_pFirstMath = nullptr;
    CTraceToRosteless* m_pAddPeaks = nullptr;
    CTraceMathProcess* m_pSecondMath = nullptr;
};
