// The capture step run in a sequence, with a main window that captures its
// views as the real one does: which views make the snapshot, and when
// nothing is captured.

#include "processes/snapwell/CaptureProcess.h"
#include "richtext/RichText.h"
#include "testsupport/StepRunFixture.h"

#include <optional>

namespace
{
// One paragraph of rich text.
CString Rtf(const char* text)
{
    // Builds the RTF of a one-paragraph document holding the text, as a view's capture returns it.
    CRichText doc;
    doc.AppendText(text);
    return doc.GetTextRTF();
}

class Capture : public StepRunFixture
{
protected:
    void SetUp() override
    {
        StepRunFixture::SetUp();
        // The main window's handling of the request, with views whose
        // captures are fixed texts.
        m_onMessage = [this](UINT message, LPARAM lParam)
        {
            // Other messages and a null lParam are ignored; the step passes itself in lParam.
            if (message != WM_CAPTURE_FOR_REPORT || !lParam)
                return;
            const auto* step = reinterpret_cast<const CCaptureProcess*>(lParam);
            // The graph callback is passed before the list one; each records its view in
            // m_captured before returning its text, so a case sees which views were captured and
            // in what order.
            step->bMakeSnapshot(
                m_pSession,
                [this]
                {
                    m_captured.push_back("graph");
                    return Rtf("Graph view");
                },
                [this]
                {
                    m_captured.push_back("list");
                    return Rtf("Signal list");
                });
        };
    }

    std::vector<std::string> m_captured;
};
} // namespace

TEST_F(Capture, SnapshotHoldsTheViewsAskedForGraphFirst)
{
    struct Case
    {
        const char* what;
        bool graph, list;
        const char* name;
        std::vector<std::string> captured;
        std::optional<std::string> snapshot; // its plain text; none: no snapshot
    };
    // With both views the captures are joined by an empty paragraph; an empty name yields no
    // capture and no snapshot, though the step still sends its one message.
    const Case cases[] = {
        {"both", true, true, "Snap", {"graph", "list"}, "Graph view\r\n\r\nSignal list"},
        {"graph alone", true, false, "Snap", {"graph"}, "Graph view"},
        {"list alone", false, true, "Snap", {"list"}, "Signal list"},
        {"empty name", true, true, "", {}, std::nullopt},
        {"neither view", false, false, "Snap", {}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up again gives each case a fresh fixture state and session.
        TearDown();
        SetUp();
        // SetUp does not clear m_captured, so each case clears it.
        m_captured.clear();
        auto* step = pAdd<CCaptureProcess>("Capture for Report");
        step->SetReportGraph(c.graph);
        step->SetReportList(c.list);
        step->SetSnapshotName(c.name);
        // Starts true so the check below proves the run reported no failure.
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed);
        EXPECT_EQ(nGot(WM_CAPTURE_FOR_REPORT), 1u);
        EXPECT_EQ(m_captured, c.captured);

        std::vector<CString> names;
        m_pSession->GetSnapshotNames(names);
        ASSERT_EQ(names.size(), c.snapshot ? 1u : 0u);
        if (!c.snapshot)
            continue;
        EXPECT_EQ(names[0], c.name);
        CString text;
        m_pSession->GetSnapshot(c.name, text);
        CRichText doc;
        // The snapshot is stored as RTF text and read back to compare its plain text.
        ASSERT_TRUE(doc.SetTextRTF(text));
        EXPECT_EQ(doc.sGetPlainText().str(), *c.snapshot);
    }
}

TEST_F(Capture, StepDefaultsToBothViewsAndCopiesItsSettings)
{
    CCaptureProcess step;
    EXPECT_TRUE(step.bGetReportGraph());
    EXPECT_TRUE(step.bGetReportList());
    EXPECT_EQ(step.sGetSnapshotName(), "");
    step.SetReportList(false);
    step.SetSnapshotName("Snap");
    // pClone returns a CTreeNode owned by the unique_ptr; the dynamic_cast checks that the copy
    // keeps the step's type.
    std::unique_ptr<CTreeNode> clone(step.pClone());
    const auto* copy = dynamic_cast<CCaptureProcess*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->bGetReportGraph());
    EXPECT_FALSE(copy->bGetReportList());
    EXPECT_EQ(copy->sGetSnapshotName(), "Snap");
}
