// The capture of the views into a snapshot: what is stored for each choice
// of the capture step, and the user's clipboard left as it was.

#include "mainapp/SnapshotRtf.h"
#include "ordovan/Session.h"
#include "platform/Clipboard.h"
#include "processes/snapwell/CaptureProcess.h"
#include "richtext/RichText.h"

#include <gtest/gtest.h>

namespace
{
// Wraps plain text in a rich-text document and returns its RTF, so each capture callback hands
// back what a view capture would give: an RTF string.
CString RtfText(const char* text)
{
    CRichText doc;
    doc.AppendText(text);
    return doc.GetTextRTF();
}

// Turns a stored snapshot back into plain text for comparison with the case's expected string; a
// parse failure fails the test, but the function still returns whatever text the document then
// holds.
std::string PlainText(const CString& rtf)
{
    CRichText doc;
    EXPECT_TRUE(doc.SetTextRTF(rtf));
    return doc.sGetPlainText().str();
}
} // namespace

TEST(SnapshotCaptureTest, StoresTheViewsAskedForWithAnEmptyParagraphAfterTheGraph)
{
    struct Case
    {
        const char* name;
        bool graph, list;
        const char* stored; // plain text; null: nothing stored
    };
    // The blank name behaves like asking for nothing: both views are set, yet nothing is stored
    // and no capture runs. "List only" keeps the empty paragraph where the graph would stand.
    const Case cases[] = {
        {"Both", true, true, "Graph\r\n\r\nList"},  {"Graph only", true, false, "Graph\r\n\r\n"},
        {"List only", false, true, "\r\n\r\nList"}, {"", true, true, nullptr},
        {"Neither", false, false, nullptr},
    };
    // Set once before every case and checked after them all, so a case that leaves other text on
    // the clipboard fails at the end.
    clipboard::Get().SetText("the user's copy");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, so a snapshot stored by one case cannot appear in the
        // next one's names.
        CSession test(false);
        CCaptureProcess step;
        step.SetSnapshotName(c.name);
        step.SetReportGraph(c.graph);
        step.SetReportList(c.list);
        int captures = 0;
        CaptureForReport(
            &test, &step,
            [&]
            {
                ++captures;
                return RtfText("Graph");
            },
            [&]
            {
                ++captures;
                return RtfText("List");
            });
        std::vector<CString> names;
        test.GetSnapshotNames(names);
        if (!c.stored)
        {
            EXPECT_TRUE(names.empty());
            EXPECT_EQ(captures, 0);
            continue;
        }
        ASSERT_EQ(names, std::vector<CString>{c.name});
        CString text;
        test.GetSnapshot(c.name, text);
        EXPECT_EQ(PlainText(text), c.stored);
        // Each view asked for is captured exactly once; "Graph only" gives 1 + 0 = 1 call.
        EXPECT_EQ(captures, int(c.graph) + int(c.list));
    }
    EXPECT_EQ(clipboard::Get().GetText(), std::optional<CString>("the user's copy"));
}
