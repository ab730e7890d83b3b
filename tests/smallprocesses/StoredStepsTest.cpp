// The small steps through a database file: their columns in order and a
// save and restore round trip of their settings.

#include "processes/askel/PromptProcess.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// One kind of stored step: its class table, how to build it, how to print it, and the columns it
// must add.
struct Case
{
    // The step's class table; it is read by TempDatabase::Columns and used as the failure label.
    const char* table;
    // A step whose stored settings are not the defaults.
    std::function<std::unique_ptr<CProcess>()> make;
    // The settings as text, to compare the step read back with its original.
    std::function<std::string(CProcess&)> describe;
    std::vector<std::string> columns; // the step's own, after those of a process
};

// Turns a flag into one character, so several flags join into a short prefix; true, false, true
// gives "101".
std::string Flag(bool b)
{
    return b ? "1" : "0";
}

const Case CASES[] = {
    {"CGraphSettingsProcess",
     []
     {
         auto step = std::make_unique<CGraphSettingsProcess>();
         step->GetGraphSettings().m_dRefLevel = 61.25;
         step->GetGraphSettings().m_strNotes = "EUT on";
         return step;
     },
     [](CProcess& p)
     {
         const CGraphSettings& s = dynamic_cast<CGraphSettingsProcess&>(p).GetGraphSettings();
         // std::to_string prints a double with six decimals, so this step is compared as
         // "61.250000 EUT on".
         return std::to_string(s.m_dRefLevel) + " " + s.m_strNotes.str();
     },
     {"Graph Settings OID"}},
    {"CTraceMathProcess",
     []
     {
         auto step = std::make_unique<CTraceMathProcess>();
         step->SetCreateDiffTrace(true);
         step->SetCreateMinTrace(true);
         step->SetDiffTraceName("D");
         step->SetMaxTraceName("X");
         step->SetMinTraceName("N");
         step->SetTraceAName("A");
         step->SetTraceBName("B");
         CTraceMathProcess::CNameVector names;
         // The list is given in reverse order of its numbers, and describe joins it in stored
         // order. A restore that sorted the list would print differently.
         names.push_back("Scan 2");
         names.push_back("Scan 1");
         step->SetMinMaxTraceNames(names);
         return step;
     },
     [](CProcess& p)
     {
         auto& s = dynamic_cast<CTraceMathProcess&>(p);
         CTraceMathProcess::CNameVector names;
         s.GetMinMaxTraceNames(names);
         std::string text = Flag(s.bGetCreateDiffTrace()) + Flag(s.bGetCreateMaxTrace()) +
                            Flag(s.bGetCreateMinTrace()) + " " + s.sGetDiffTraceName().str() +
                            s.sGetMaxTraceName().str() + s.sGetMinTraceName().str() +
                            s.sGetTraceAName().str() + s.sGetTraceBName().str();
         for (const CString& name : names)
             text += "|" + name.str();
         return text;
     },
     {"Create Diff Trace", "Create Max Trace", "Create Min Trace", "Diff Trace Name",
      "Max Trace Name", "Min Trace Name", "Trace A Name", "Trace B Name",
      "Min Max Trace Names OID"}},
    {"CListSettingsProcess",
     []
     {
         auto step = std::make_unique<CListSettingsProcess>();
         step->GetListSettings().m_lTopN = 7;
         step->GetListSettings().AddLimitMargin(CLimitMargin("Class B", false, -4));
         return step;
     },
     [](CProcess& p)
     {
         CListSettings& s = dynamic_cast<CListSettingsProcess&>(p).GetListSettings();
         // The margin is looked up by its name, so the restored list must hold an entry called
         // "Class B".
         return std::to_string(s.m_lTopN) + " " + std::to_string(s.nGetMargin("Class B"));
     },
     {"List Settings OID"}},
    {"CCaptureProcess",
     []
     {
         auto step = std::make_unique<CCaptureProcess>();
         step->SetReportGraph(false);
         step->SetSnapshotName("After the fix");
         return step;
     },
     [](CProcess& p)
     {
         auto& s = dynamic_cast<CCaptureProcess&>(p);
         return Flag(s.bGetReportGraph()) + Flag(s.bGetReportList()) + " " +
                s.sGetSnapshotName().str();
     },
     {"Report Graph", "Report List", "List Name"}},
    {"CPromptProcess",
     []
     {
         auto step = std::make_unique<CPromptProcess>();
         step->SetMessage("Turn the table.");
         step->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
         return step;
     },
     [](CProcess& p)
     {
         auto& s = dynamic_cast<CPromptProcess&>(p);
         // The style enum is printed as its integer value.
         return s.sGetMessage().str() + " " + std::to_string(s.eGetStyle());
     },
     {"Message", "Prompt Style"}},
};
} // namespace

TEST(StoredSteps, ColumnsInOrderAndSettingsComeBack)
{
    for (const Case& c : CASES)
    {
        SCOPED_TRACE(c.table);
        // A new file for each case, so each table is made by this one save alone.
        TempDatabase file;
        std::unique_ptr<CProcess> step = c.make();
        file.SaveNew(*step, false, false);

        const std::vector<std::string> columns = file.Columns(c.table);
        // Guards the index below. With three own columns the table needs at least four, and entry
        // size − 4 must be "Interactive".
        ASSERT_GE(columns.size(), c.columns.size() + 1);
        EXPECT_EQ(columns[columns.size() - c.columns.size() - 1], "Interactive");
        // The last columns of the table must be exactly the step's own, in this order.
        EXPECT_EQ(std::vector<std::string>(columns.end() - static_cast<long>(c.columns.size()),
                                           columns.end()),
                  c.columns);

        // A default object of the step's exact class, made through its runtime class. The
        // dynamic_cast gives null if that class is not a CProcess, and the next line stops the
        // case.
        std::unique_ptr<CProcess> back(
            dynamic_cast<CProcess*>(step->GetRuntimeClass()->CreateObject()));
        ASSERT_NE(back, nullptr);
        // Load reports a problem as text, and the test expects none.
        EXPECT_EQ(file.Load(*back), "");
        // Both sides go through the same describe, so every setting it prints must survive the
        // save and load.
        EXPECT_EQ(c.describe(*back), c.describe(*step));
    }
}
