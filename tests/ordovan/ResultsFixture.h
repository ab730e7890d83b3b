#pragma once
// Shared by the tests of the test's results and of the merged tree: the
// English texts, an application object whose current test is set by the
// test, recorded user messages, and small builders of nodes and traces.

#include "NodeHelpers.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "platform/ResourceStrings.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "support/TreeNode.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ResultsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    CFakeApplication m_app;
    CRecordingUserMessages m_messages;
};

// The sub-node of that name (null when none).
inline CTreeNode* SubNode(CTreeNode* node, const char* name)
{
    return node ? node->pGetSubNode(CString(name), 0, 0) : nullptr;
}

// A trace of one-bucket segments: (frequency, amplitude) each.
inline CCompositeTrace* NewTrace(const char* name, unsigned long colour,
                                 const std::vector<std::pair<double, float>>& points)
{
    auto* trace = new CCompositeTrace(name, colour, TRACETYPE_MEASURED, 0.5, 0.5);
    const float none = NOVAL;
    const CTrace correction(1, &none, 0, 1, INTERPOLATION_LINEAR);
    for (const auto& [freq, amp] : points)
    {
        CReceiverState state;
        state.SetStartFreq(freq);
        state.SetStopFreq(freq);
        state.SetSweepStyle(INTERPOLATION_LINEAR);
        state.SetRBW(1000.0f);
        state.SetVBW(3000.0f);
        state.SetDetector(DETECTOR_PEAK);
        trace->Insert(1, &amp, correction, correction, state);
    }
    return trace;
}
