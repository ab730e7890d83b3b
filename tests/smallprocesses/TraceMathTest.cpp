// The trace math step run in a sequence: which traces it makes, how it
// makes taken names unique, and what its copies keep.

#include "processes/plottel/TraceMathProcess.h"
#include "testsupport/StepRunFixture.h"

namespace
{
// Three different colours, so each shown trace reveals which kind's colour it was given.
constexpr unsigned long MAX_COLOUR = 0x0000FF;
constexpr unsigned long MIN_COLOUR = 0x00FF00;
constexpr unsigned long DIFF_COLOUR = 0x123456;

class TraceMath : public StepRunFixture
{
protected:
    // Every test starts with two measured traces and one step set up to read them: A and B are
    // those traces, and both are in its min/max list.
    void SetUp() override
    {
        StepRunFixture::SetUp();
        for (const char* name : {"Scan 1", "Scan 2"})
            AddTrace(name);
        m_pStep = pAdd<CTraceMathProcess>("Trace Operations");
        m_pStep->SetMaxTraceName("Max");
        m_pStep->SetMinTraceName("Min");
        m_pStep->SetDiffTraceName("Diff");
        m_pStep->SetTraceAName("Scan 1");
        m_pStep->SetTraceBName("Scan 2");
        m_pStep->SetMaxTraceColor(MAX_COLOUR);
        m_pStep->SetMinTraceColor(MIN_COLOUR);
        m_pStep->SetDiffTraceColor(DIFF_COLOUR);
        CTraceMathProcess::CNameVector names;
        names.push_back("Scan 1");
        names.push_back("Scan 2");
        m_pStep->SetMinMaxTraceNames(names);
    }

    void AddTrace(const char* name)
    {
        // New traces go into the session the step reads from, so they count both as taken names
        // and as possible inputs.
        m_pSession->Insert(new CCompositeTrace(name, 0, TRACETYPE_MEASURED, 0.0, 0.0));
    }

    // Name, type and colour of each trace shown since the start, in order.
    std::vector<std::string> Shown() const
    {
        // Walks every message the main window received, in order, keeping only WM_SHOW_TRACE ones.
        // Their lParam is read as the shown trace.
        std::vector<std::string> shown;
        for (const auto& r : m_pMainWnd->GetReceived())
        {
            if (r.message != WM_SHOW_TRACE)
                continue;
            const auto* trace = reinterpret_cast<const CCompositeTrace*>(r.lParam);
            shown.push_back(trace->sGetName().str() + " " + std::to_string(trace->eGetType()) +
                            " " + std::to_string(trace->GetColor()));
        }
        return shown;
    }

    // Counts the session's composite traces, inputs included, through the list of their names.
    size_t nTraces()
    {
        std::vector<CString> names;
        m_pSession->GetCompositeTraceNames(names);
        return names.size();
    }

    CTraceMathProcess* m_pStep = nullptr;
};

// Builds an expected entry in the same "name type colour" form that Shown produces.
std::string Made(const char* name, TRACETYPE type, unsigned long colour)
{
    return std::string(name) + " " + std::to_string(type) + " " + std::to_string(colour);
}
} // namespace

TEST_F(TraceMath, RunMakesAndShowsWhatIsAskedForInOrder)
{
    struct Case
    {
        const char* what;
        bool max, min, diff;
        const char* traceB;
        std::vector<std::string> shown;
    };
    const std::string max = Made("Max", TRACETYPE_MAX, MAX_COLOUR);
    const std::string min = Made("Min", TRACETYPE_MIN, MIN_COLOUR);
    const std::string diff = Made("Diff", TRACETYPE_AB, DIFF_COLOUR);
    // Trace B "Nowhere" names no trace. Only the difference needs it, so max and min are still
    // made in those cases.
    const Case cases[] = {
        {"nothing asked", false, false, false, "Scan 2", {}},
        {"max", true, false, false, "Scan 2", {max}},
        {"min", false, true, false, "Scan 2", {min}},
        {"difference", false, false, true, "Scan 2", {diff}},
        {"difference without trace B", false, false, true, "Nowhere", {}},
        {"all three", true, true, true, "Scan 2", {max, min, diff}},
        {"all three without trace B", true, true, true, "Nowhere", {max, min}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp gives each case a fresh session, step and message list, so Shown
        // sees only this case's run.
        TearDown();
        SetUp();
        m_pStep->SetCreateMaxTrace(c.max);
        m_pStep->SetCreateMinTrace(c.min);
        m_pStep->SetCreateDiffTrace(c.diff);
        m_pStep->SetTraceBName(c.traceB);
        // Starts true, so the EXPECT_FALSE below passes only if the run sets it to false.
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed);
        EXPECT_EQ(Shown(), c.shown);
        // Each shown trace is also added to the session, on top of the two inputs. For example,
        // all three without trace B shows two traces, so four are counted.
        EXPECT_EQ(nTraces(), 2 + c.shown.size());
    }
}

TEST_F(TraceMath, DifferenceWithoutTraceAMakesNothing)
{
    // Trace A names no trace: nothing is shown, nothing is added, and the difference name stays as
    // it was.
    m_pStep->SetCreateDiffTrace(true);
    m_pStep->SetTraceAName("Nowhere");
    ASSERT_TRUE(bRun());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(nTraces(), 2u);
    EXPECT_EQ(m_pStep->sGetDiffTraceName(), "Diff");
}

TEST_F(TraceMath, TakenNamesGetTheSuffixUntilFreeAndTheStepKeepsTheRefinedName)
{
    enum STEP
    {
        MAX,
        MIN,
        DIFF
    };
    struct Case
    {
        const char* what;
        STEP step;
        std::vector<const char*> taken;
        const char* made;      // by the first run
        const char* madeAgain; // by the second run
    };
    // Worked example: in "max, taken twice", Max and Max - Max are taken, so the first run appends
    // " - Max" twice. The second run finds its own output taken and appends once more. The
    // difference suffix is " - (A-B)", not the trace's name.
    const Case cases[] = {
        {"max, free", MAX, {}, "Max", "Max - Max"},
        {"max, taken", MAX, {"Max"}, "Max - Max", "Max - Max - Max"},
        {"max, taken twice", MAX, {"Max", "Max - Max"}, "Max - Max - Max", "Max - Max - Max - Max"},
        {"min, taken", MIN, {"Min"}, "Min - Min", "Min - Min - Min"},
        {"difference, taken twice",
         DIFF,
         {"Diff", "Diff - (A-B)"},
         "Diff - (A-B) - (A-B)",
         "Diff - (A-B) - (A-B) - (A-B)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Extra traces named like the step's output are added after SetUp, so they sit beside the
        // inputs.
        for (const char* name : c.taken)
            AddTrace(name);
        // Only the kind under test is made, so each run shows exactly one trace.
        m_pStep->SetCreateMaxTrace(c.step == MAX);
        m_pStep->SetCreateMinTrace(c.step == MIN);
        m_pStep->SetCreateDiffTrace(c.step == DIFF);
        // Reads the name the step now holds for the kind under test. It is read after each run
        // because the step keeps the refined name.
        auto name = [&]
        {
            return c.step == MAX   ? m_pStep->sGetMaxTraceName()
                   : c.step == MIN ? m_pStep->sGetMinTraceName()
                                   : m_pStep->sGetDiffTraceName();
        };

        ASSERT_TRUE(bRun());
        EXPECT_EQ(name(), c.made);
        EXPECT_NE(m_pSession->pGetCompositeTrace(c.made), nullptr);
        ASSERT_TRUE(bRun());
        EXPECT_EQ(name(), c.madeAgain);
        EXPECT_NE(m_pSession->pGetCompositeTrace(c.madeAgain), nullptr);
        // Two runs of one trace each give two shown traces.
        EXPECT_EQ(Shown().size(), 2u);
    }
}

TEST_F(TraceMath, CopiesKeepColoursNamesFlagsAndTheList)
{
    m_pStep->SetCreateMinTrace(true);
    // Three ways of copying: clone, copy constructor, and assignment onto a default step. Each
    // must carry the fixture's settings and the one flag set here.
    std::unique_ptr<CTreeNode> clone(m_pStep->pClone());
    CTraceMathProcess copy(*m_pStep);
    CTraceMathProcess assigned;
    assigned = *m_pStep;
    for (const CTraceMathProcess* p :
         {dynamic_cast<CTraceMathProcess*>(clone.get()), &copy, &assigned})
    {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetMaxTraceColor(), MAX_COLOUR);
        EXPECT_EQ(p->GetMinTraceColor(), MIN_COLOUR);
        EXPECT_EQ(p->GetDiffTraceColor(), DIFF_COLOUR);
        EXPECT_EQ(p->sGetMinTraceName(), "Min");
        EXPECT_EQ(p->sGetTraceBName(), "Scan 2");
        EXPECT_TRUE(p->bGetCreateMinTrace());
        EXPECT_FALSE(p->bGetCreateMaxTrace());
        CTraceMathProcess::CNameVector names;
        // A stale entry goes in first. The expected list has only the two names, so the getter
        // replaces the vector's contents rather than appending.
        names.push_back("stale");
        p->GetMinMaxTraceNames(names);
        // The cast compares the contents as a plain vector of CString.
        EXPECT_EQ(static_cast<const std::vector<CString>&>(names),
                  (std::vector<CString>{"Scan 1", "Scan 2"}));
    }
    // A new step makes blue traces.
    EXPECT_EQ(CTraceMathProcess().GetDiffTraceColor(), 0xFF0000u);
}
