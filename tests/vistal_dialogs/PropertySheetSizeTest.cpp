// The property sheets (measure, options, graph and list settings) take the
// size of their largest page: from tab to tab the sheet, its page area and
// its buttons keep their places, and every page's controls fit. Run with
// --png=<folder> to draw each sheet on its first two tabs.

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "units/Units.h"
#include "vistal/ui/common/PropertyPage.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/options/OptionsDlg.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// A test with a signal path, a trace and two limit lines, known to the
// application with its graph and list views, as the sheets expect.
class PropertySheetSizeTest : public ::testing::Test
{
protected:
    // Picks the English lexicon once for the whole suite, before any sheet builds its texts.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // The units and the test-files folder set here are what the options sheet loads through
        // LoadObject.
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBUV;
        m_app.m_options.m_sTestFilesDirectory = "/home/emi/Tests";
        // The application points at m_test for the whole test; TearDown clears that pointer again.
        m_app.m_pSession = &m_test;
        // Each folder, path, line and trace is made with new and handed to the session; the test
        // keeps no pointer to them past SetUp.
        auto* paths = new CTestResourceFolder;
        paths->SetName("Signal Paths");
        m_test.SetPaths(paths);
        auto* path = new CSignalPath;
        path->SetName("Path 1");
        paths->AddSubNode(path);
        m_test.SetSequence(new CSequence(false));
        auto* limits = new CTestResourceFolder;
        limits->SetName("Limit Lines");
        m_test.SetLimitLines(limits);
        // Two limit lines, each with one segment from 30 to 1000 at 40, so the pages that list
        // limit lines are not empty.
        for (const char* name : {"EN 55032 Class B", "EN 55032 Class A"})
        {
            auto* line = new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                        FREQ_MHZ, AMP_DBUV, 0);
            line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
            m_test.Insert(line);
        }
        m_test.Insert(new CCompositeTrace("Scan", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
        // The session gets a copy of m_listProcess, while the list sheet itself is built on the
        // member m_listProcess.
        m_test.SetInteractiveRosteless(new CListSettingsProcess(m_listProcess));
        m_graph = std::make_unique<CCompositeTraceView>();
        m_list = std::make_unique<CSignalListView>();
        // The list view is attached to the test here and detached in TearDown before it is
        // destroyed.
        m_list->AttachTest(&m_test);
        m_app.m_pGraphView = m_graph.get();
        m_app.m_pListView = m_list.get();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the application drops its view pointers, the list is detached
        // from the test, and only then are the views destroyed, so the application never holds a
        // pointer to a freed view.
        m_app.m_pListView = nullptr;
        m_app.m_pGraphView = nullptr;
        m_list->AttachTest(nullptr);
        m_list.reset();
        m_graph.reset();
        m_app.m_pSession = nullptr;
    }

    CFakeApplication m_app;
    CSession m_test{false};
    CGraphSettingsProcess m_graphProcess;
    CListSettingsProcess m_listProcess;
    std::unique_ptr<CCompositeTraceView> m_graph;
    std::unique_ptr<CSignalListView> m_list;
};

// Where the sheet, its page area and its OK (for the measure sheet: Run)
// button are while one tab shows.
struct TabLook
{
    QSize sheet;
    QRect pages;
    QRect ok;
};

// Runs pending events first, so the resize and layout that SetActivePage queued are done before
// any geometry is read. Children are found by an object name equal to their numeric id. A missing
// tab widget or button gives an empty QRect, so the ASSERT on the first look fails for a sheet
// with no OK button.
TabLook LookOf(CPropertySheet& sheet)
{
    QApplication::processEvents();
    const auto* tabs = sheet.findChild<QTabWidget*>(QString::number(CPropertySheet::IDC_TABS));
    const auto* ok = sheet.findChild<QPushButton*>(QString::number(IDOK));
    return {sheet.size(), tabs ? tabs->geometry() : QRect(), ok ? ok->geometry() : QRect()};
}
} // namespace

TEST_F(PropertySheetSizeTest, EveryTabKeepsTheSheetAndItsButtonsInPlace)
{
    using Maker = std::function<std::unique_ptr<CPropertySheet>()>;
    // Each entry pairs a name for failure messages with a factory; the options factory loads the
    // application's options before returning the sheet.
    const std::pair<const char*, Maker> sheets[] = {
        {"measure", [this] { return std::make_unique<CMeasureDlg>(&m_test, nullptr, "", 0); }},
        {"options",
         [this]
         {
             auto sheet = std::make_unique<COptionsDlg>("", nullptr, 0);
             sheet->LoadObject(&m_app.m_options);
             return sheet;
         }},
        {"graph", [this]
         { return std::make_unique<CGraphSettingsDlg>(&m_test, m_graphProcess, nullptr, "", 0); }},
        {"list", [this]
         { return std::make_unique<CListSettingsDlg>(&m_test, m_listProcess, nullptr, "", 0); }},
    };
    for (const auto& [name, make] : sheets)
    {
        const std::unique_ptr<CPropertySheet> sheet = make();
        // Create and show come before the first look, so the sheet has its real size and layout
        // when it is measured.
        sheet->Create();
        sheet->show();
        // The first look is the reference that every tab, tab 0 included, must match exactly.
        const TabLook first = LookOf(*sheet);
        ASSERT_FALSE(first.ok.isEmpty()) << name;
        for (int page = 0; page < sheet->GetPageCount(); ++page)
        {
            sheet->SetActivePage(page);
            const TabLook look = LookOf(*sheet);
            EXPECT_EQ(look.sheet, first.sheet) << name << " tab " << page;
            EXPECT_EQ(look.pages, first.pages) << name << " tab " << page;
            EXPECT_EQ(look.ok, first.ok) << name << " tab " << page;
            const CPropertyPage* shown = sheet->GetPage(page);
            // A page at least as large as its minimumSizeHint in both directions means all its
            // controls fit.
            EXPECT_GE(shown->width(), shown->minimumSizeHint().width()) << name << " " << page;
            EXPECT_GE(shown->height(), shown->minimumSizeHint().height()) << name << " " << page;
            // Only tabs 0 and 1 are drawn, and SavePng's result is checked for each.
            if (page < 2)
            {
                EXPECT_TRUE(ui_test::SavePng(
                    *sheet, QStringLiteral("sheet-%1-tab%2").arg(QLatin1String(name)).arg(page)));
            }
        }
        // Hidden before the unique_ptr destroys the sheet at the end of the iteration.
        sheet->hide();
    }
}
