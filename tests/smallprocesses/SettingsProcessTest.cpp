// The graph settings and list settings steps: a run hands the settings to
// the main window while the worker waits; the list settings follow the
// test's limit lines.

#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "testsupport/StepRunFixture.h"

namespace
{
using SettingsSteps = StepRunFixture;

// A margin as "name used margin".
std::string Text(const CLimitMargin& margin)
{
    // For example ("Class A", false, -10) gives "Class A unused -10".
    return margin.sGetName().str() + (margin.bGetUsed() ? " used " : " unused ") +
           std::to_string(margin.nGetMargin());
}

// Copies the step's limit margins out and converts each in stored order, so cases can compare
// whole lists.
std::vector<std::string> Margins(CListSettingsProcess& step)
{
    std::vector<CLimitMargin> margins;
    step.GetListSettings().GetLimitMargin(margins);
    std::vector<std::string> texts;
    for (const CLimitMargin& margin : margins)
        texts.push_back(Text(margin));
    return texts;
}
} // namespace

// The graph step's message comes before the list step's, so seeing both in order with their own
// values shows each step waited for its handler.
TEST_F(SettingsSteps, RunsHandTheirSettingsToTheMainWindowWhileTheWorkerWaits)
{
    auto* graph = pAdd<CGraphSettingsProcess>("Graph Settings");
    // Values other than the defaults let the handler show it reads the step's settings.
    graph->GetGraphSettings().m_dRefLevel = 97.5;
    auto* list = pAdd<CListSettingsProcess>("List Settings");
    list->GetListSettings().m_lTopN = 42;
    // Clearing the modified flags first lets the end of the test see which step sets its own.
    graph->SetDirty(false, true);
    list->SetDirty(false, true);

    // Read by the handler on the user-interface thread; the worker has not
    // gone on while it reads (the next step's message comes after).
    std::vector<std::string> seen;
    m_onMessage = [&](UINT message, LPARAM lParam)
    {
        if (message == WM_APPLY_GRAPH_SETTINGS)
        {
            const auto* settings = reinterpret_cast<const CGraphSettings*>(lParam);
            // Checks that lParam points at the step's own settings object, not another one, and
            // reads the value held there.
            seen.push_back(settings == &graph->GetGraphSettings() ? "graph" : "other graph");
            seen.push_back(std::to_string(settings->m_dRefLevel));
        }
        if (message == WM_APPLY_LIST_SETTINGS)
        {
            const auto* settings = reinterpret_cast<const CListSettings*>(lParam);
            seen.push_back(settings == &list->GetListSettings() ? "list" : "other list");
            seen.push_back(std::to_string(settings->m_lTopN));
        }
    };
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed);
    // std::to_string prints a double with six decimals, hence "97.500000"; graph comes first
    // because that step was added first.
    EXPECT_EQ(seen, (std::vector<std::string>{"graph", "97.500000", "list", "42"}));
    for (const auto& r : m_pMainWnd->GetReceived())
    {
        if (r.message == WM_APPLY_GRAPH_SETTINGS || r.message == WM_APPLY_LIST_SETTINGS)
        {
            EXPECT_EQ(r.thread, m_loop.ThreadId());
        }
    }
    // Only the list settings step marks itself modified, settings unchanged or not.
    EXPECT_FALSE(graph->IsDirty(false));
    EXPECT_TRUE(list->IsDirty(false));
}

TEST_F(SettingsSteps, ListSettingsFollowTheLimitLines)
{
    enum ACTION
    {
        ADDED,
        DELETED,
        RENAMED
    };
    enum NODE
    {
        LINE,      // the limit line "Class B" (renamed: "Class A" now "Class A2")
        OTHER,     // a folder with a parent
        NO_PARENT, // a limit line outside any folder
        NONE       // null
    };
    struct Case
    {
        const char* what;
        ACTION action;
        NODE node;
        std::vector<std::string> margins;
        bool dirty;
    };
    // An added limit line inside the folder appends a used margin at -6; a node without a parent
    // or a null node leaves the margins and the modified flag alone; a folder node changes no
    // margin but still marks the step modified.
    const Case cases[] = {
        {"line added", ADDED, LINE, {"Class A unused -10", "Class B used -6"}, true},
        {"other node added", ADDED, OTHER, {"Class A unused -10"}, true},
        {"line without parent added", ADDED, NO_PARENT, {"Class A unused -10"}, false},
        {"null added", ADDED, NONE, {"Class A unused -10"}, false},
        {"line deleted", DELETED, LINE, {}, true},
        {"other node deleted", DELETED, OTHER, {"Class A unused -10"}, true},
        {"line without parent deleted", DELETED, NO_PARENT, {"Class A unused -10"}, false},
        {"null deleted", DELETED, NONE, {"Class A unused -10"}, false},
        {"line renamed", RENAMED, LINE, {"Class A2 unused -10"}, true},
        {"other node renamed", RENAMED, OTHER, {"Class A unused -10"}, true},
    };
    // Each case builds its own step, folder and nodes, so no case depends on another.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CListSettingsProcess step;
        step.GetListSettings().AddLimitMargin(CLimitMargin("Class A", false, -10));
        // Each case starts from one unused Class A margin at -10 with the modified flag cleared.
        step.SetDirty(false, true);

        CFolder folder;
        folder.SetName("Limit Lines");
        // The name matches what the action must act on: a new name when added, the existing margin
        // when deleted, and the new name when renamed from Class A.
        const char* lineName = c.action == ADDED     ? "Class B"
                               : c.action == DELETED ? "Class A"
                                                     : "Class A2";
        auto* line = new CLimitLine;
        line->SetName(lineName);
        auto* other = new CFolder;
        other->SetName(lineName);
        folder.AddSubNode(line);
        folder.AddSubNode(other);
        CLimitLine loose;
        loose.SetName(lineName);
        // Indexed by a NODE value, so the array order must match the enum's.
        CTreeNode* const nodes[] = {line, other, &loose, nullptr};
        CTreeNode* node = nodes[c.node];

        if (c.action == ADDED)
            step.ResourceAdded(&folder, node);
        else if (c.action == DELETED)
            step.ResourceDeleted(node);
        else
            step.ResourceRenamed(node, "Class A");
        EXPECT_EQ(Margins(step), c.margins);
        EXPECT_EQ(step.IsDirty(false), c.dirty);
    }
}

TEST_F(SettingsSteps, NewListSettingsStepStartsFromTheInteractiveOne)
{
    EXPECT_EQ(CListSettingsProcess().GetListSettings().m_lTopN, 10);

    auto* interactive = new CListSettingsProcess;
    interactive->GetListSettings().m_lTopN = 42;
    interactive->GetListSettings().AddLimitMargin(CLimitMargin("Class A", true, -3));
    // A step constructed after this copies the session's interactive list settings, both the top
    // count and the margins.
    m_pSession->SetInteractiveRosteless(interactive);

    CListSettingsProcess step;
    EXPECT_EQ(step.GetListSettings().m_lTopN, 42);
    EXPECT_EQ(Margins(step), (std::vector<std::string>{"Class A used -3"}));
    // Without a test: the defaults.
    m_app.m_pSession = nullptr;
    EXPECT_EQ(CListSettingsProcess().GetListSettings().m_lTopN, 10);
}
