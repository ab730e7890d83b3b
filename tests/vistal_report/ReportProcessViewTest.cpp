// The report process view: the items offered in tree and dialog mode, the
// stored selection restored by title and type, descriptions, the values
// that travel unchanged, moving entries with their records, and the
// parent's Print and Preview following the selection.

#include "vistal/ui/report/ReportProcessView.h"

#include "processes/quillet/ReportInfo.h"
#include "testsupport/ReportViewFixture.h"
#include "vistal/ui/common/CustomDragListBox.h"

#include <QPlainTextEdit>

#include <utility>
#include <vector>

namespace
{
// The titles a session without signal paths offers, in the order Entries lists them and joined by
// '|'. It is the expected list in both modes, and again once every selected entry has been
// removed.
const std::string BUILT_IN = "Current Graph|Current List|Equipment Table|Limit Lines|"
                             "Measure Settings|Signal Paths|Sweep Settings|Test Header";

// Stored items of a process: titles and element types.
void Store(CReportProcess& process, const std::vector<std::pair<const char*, int>>& items)
{
    // The titles and infos are kept in step by index, so item i is titles[i] paired with infos[i]
    // when SetReportedItems receives them.
    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    for (const auto& [title, type] : items)
    {
        titles.emplace_back(title);
        infos.push_back(new CReportInfo(type, nullptr));
    }
    process.SetReportedItems(titles, infos);
}

// "title:type" of each stored item.
std::string Stored(const CReportProcess& process)
{
    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    // Reads the stored items back into the same pair of parallel vectors that Store fills.
    process.GetReportedItems(titles, infos);
    std::string text;
    // A separator goes only before the second and later items, so one item prints as "Test
    // Header:7". A null info prints as -1, so a record that is missing still shows up instead of
    // vanishing.
    for (std::size_t i = 0; i < titles.size(); ++i)
        text += (i ? "|" : "") + titles[i].str() + ":" +
                std::to_string(infos[i] ? infos[i]->GetElementType() : -1);
    return text;
}

// Reads each row's UserRole data as a pointer-sized integer and returns it as an address, so tests
// can check that an entry keeps its own record and not only its text.
std::vector<const void*> Records(const QListWidget& list)
{
    std::vector<const void*> records;
    for (int row = 0; row < list.count(); ++row)
        records.push_back(
            reinterpret_cast<const void*>(list.item(row)->data(Qt::UserRole).value<quintptr>()));
    return records;
}
} // namespace

TEST_F(ReportViewFixture, OffersTheTestsItemsAndCorrectionsByMode)
{
    struct Case
    {
        bool bPaths;
        bool bInDialog;
        std::string expected;
    };
    // Without paths, both modes offer only the built-in items. With paths, the dialog mode adds
    // just the active path's corrections, while the tree mode adds every path's.
    const Case cases[] = {
        {false, false, BUILT_IN},
        {false, true, BUILT_IN},
        // The active path's passive devices only; the receiver never.
        {true, true,
         "Bilog Corrections|Cable 1 Corrections|Current Graph|Current List|Equipment Table|"
         "Limit Lines|Measure Settings|Signal Paths|Sweep Settings|Test Header"},
        // Every path's, each title once, in reading order (case ignored).
        {true, false,
         "Bilog Corrections|Cable 1 Corrections|Current Graph|Current List|Equipment Table|"
         "Limit Lines|LISN 1 Corrections|Measure Settings|Signal Paths|Sweep Settings|"
         "Test Header"},
    };
    for (const Case& c : cases)
    {
        // Each case sets the fixture up and tears it down itself, so paths added by one case are
        // gone before the next.
        SetUp();
        if (c.bPaths)
            AddPaths();
        std::unique_ptr<CReportProcessView> view =
            c.bInDialog
                ? std::make_unique<CReportProcessView>(m_pSession.get(), &m_dialog, &m_process, 1)
                : TreeView();
        // The dialog-mode view is given the process and session through DisplayObject before its
        // list is read.
        if (c.bInDialog)
            view->DisplayObject(&m_process, m_pSession.get());
        // Streaming both flags labels a failing case, for example "10" for paths in tree mode.
        EXPECT_EQ(Entries(view->GetReportableList()), c.expected) << c.bPaths << c.bInDialog;
        view.reset();
        TearDown();
    }
}

TEST_F(ReportViewFixture, RestoresEachStoredItemByTitleAndType)
{
    m_pSession->InsertSnapshot("Limit Lines", "{\\rtf1 x}");
    // "Gone" is inserted and then deleted below, so its stored snapshot item has nothing left to
    // restore to.
    m_pSession->InsertSnapshot("Gone", "{\\rtf1 y}");
    Store(m_process, {{"Limit Lines", REPORT_LIMIT_LINES},
                      {"Gone", REPORT_SNAPSHOT},
                      {"Limit Lines", REPORT_SNAPSHOT},
                      {"Test Header", REPORT_TEST_HEADER}});
    ASSERT_TRUE(m_pSession->bDeleteSnapshot("Gone"));

    auto view = TreeView();
    // The deleted snapshot's item is dropped. Both "Limit Lines" entries survive in stored order,
    // because each is matched by title and type together.
    EXPECT_EQ(Entries(view->GetSelectedList()), "Limit Lines|Limit Lines|Test Header");
    std::vector<int> types;
    for (int row = 0; row < view->GetSelectedList().count(); ++row)
        types.push_back(reinterpret_cast<CReportInfo*>(
                            view->GetSelectedList().item(row)->data(Qt::UserRole).value<quintptr>())
                            ->GetElementType());
    // Each kept entry carries a record of its stored type, so the snapshot named "Limit Lines"
    // stays a snapshot and is not taken for the built-in item.
    EXPECT_EQ(types, (std::vector<int>{REPORT_LIMIT_LINES, REPORT_SNAPSHOT, REPORT_TEST_HEADER}));
    // Limit Lines and Test Header are missing here: once selected, a built-in item leaves the
    // reportable list.
    EXPECT_EQ(Entries(view->GetReportableList()),
              "Current Graph|Current List|Equipment Table|Measure Settings|Signal Paths|"
              "Sweep Settings");

    ASSERT_TRUE(view->bUpdateObject());
    // Written back, the types print as 4, 1 and 7, the values of the three types checked above.
    EXPECT_EQ(Stored(m_process), "Limit Lines:4|Limit Lines:1|Test Header:7");
}

TEST_F(ReportViewFixture, StoresDescriptionsOnlyWhereTheyWereTypedOrStoredBefore)
{
    struct Case
    {
        const char* stored; // nullptr: none stored for the item
        const char* typed;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // With nothing stored, an empty description stores nothing. A description stored before is
    // kept even when cleared, as an empty text. Typed text replaces the old text or adds a new
    // entry.
    const Case cases[] = {
        {nullptr, "", {}},
        {nullptr, "Scan of the EUT", {{"Test Header", "Scan of the EUT"}}},
        {"Old text", "", {{"Test Header", ""}}},
        {"Old text", "New text", {{"Test Header", "New text"}}},
    };
    for (const Case& c : cases)
    {
        Store(m_process, {{"Test Header", REPORT_TEST_HEADER}});
        // names and texts are reused below as the outputs of GetItemDescriptions.
        std::vector<CString> names, texts;
        if (c.stored)
        {
            names.emplace_back("Test Header");
            texts.emplace_back(c.stored);
        }
        m_process.SetItemDescriptions(names, texts);
        auto view = TreeView();
        // Making the entry current is what enables the description box and fills it with that
        // item's stored text.
        view->GetSelectedList().setCurrentRow(0);
        auto* edit =
            ui_test::pFindControl<QPlainTextEdit>(view.get(), CReportProcessView::IDC_DESCRIPTION);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        EXPECT_EQ(edit->toPlainText().toStdString(), c.stored ? c.stored : "");
        edit->setPlainText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(view->bUpdateObject());

        m_process.GetItemDescriptions(names, texts);
        std::vector<std::pair<std::string, std::string>> stored;
        for (std::size_t i = 0; i < names.size(); ++i)
            stored.emplace_back(names[i].str(), texts[i].str());
        EXPECT_EQ(stored, c.expected) << (c.stored ? c.stored : "none") << " / " << c.typed;
    }
}

TEST_F(ReportViewFixture, KeepsTheHiddenValuesAndTheTarget)
{
    m_process.SetHeader("Lab 3");
    m_process.SetFooter("Page");
    m_process.SetPageBreak(true);
    m_process.SetReportTitle("Emissions");
    m_process.SetFileName("/tmp/out.rtf");
    m_process.SetReportTarget(CReportProcess::REPORT_TO_FILE);
    auto view = TreeView();
    // A file target shows as report-to 1, and that choice enables the file name box.
    EXPECT_EQ(view->m_nReportTo, 1);
    auto* file = ui_test::pFindControl<QWidget>(view.get(), CReportProcessView::IDC_FILE_NAME);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isEnabled());
    // Header, footer and page break have no visible control in this view, yet bUpdateObject below
    // must write them back unchanged.
    for (int id : {CReportProcessView::IDC_HEADER, CReportProcessView::IDC_FOOTER,
                   CReportProcessView::IDC_PAGE_BREAK})
        EXPECT_TRUE(ui_test::pFindControl<QWidget>(view.get(), id)->isHidden()) << id;

    ASSERT_TRUE(view->bUpdateObject());
    EXPECT_EQ(m_process.sGetHeader().str(), "Lab 3");
    EXPECT_EQ(m_process.sGetFooter().str(), "Page");
    EXPECT_TRUE(m_process.bGetPageBreak());
    EXPECT_EQ(m_process.sGetReportTitle().str(), "Emissions");
    EXPECT_EQ(m_process.sGetFileName().str(), "/tmp/out.rtf");
    EXPECT_EQ(m_process.eGetReportTarget(), CReportProcess::REPORT_TO_FILE);
}

// Add, move, drag and remove carry each entry's own record; the parent's
// Print and Preview follow whether anything is selected.
TEST_F(ReportViewFixture, MovesEntriesWithTheirRecords)
{
    // The trailing 1 matches the dialog-mode construction in the first test. DisplayObject then
    // fills the lists.
    CReportProcessView view(m_pSession.get(), &m_dialog, &m_process, 1);
    view.DisplayObject(&m_process, m_pSession.get());
    using V = CReportProcessView;
    EXPECT_FALSE(bEnabled(V::IDC_PARENT_PRINT));
    EXPECT_FALSE(bEnabled(V::IDC_PARENT_PREVIEW));

    QListWidget& left = view.GetReportableList();
    CCustomDragListBox& right = view.GetSelectedList();
    const std::vector<const void*> before = Records(left);
    // The rows follow BUILT_IN order: 0 is Current Graph, 2 is Equipment Table and 7 is Test
    // Header.
    for (int row : {0, 2, 7}) // Current Graph, Equipment Table, Test Header
        left.item(row)->setSelected(true);
    view.OnButtonAddItems();
    EXPECT_EQ(Entries(right), "Current Graph|Equipment Table|Test Header");
    EXPECT_EQ(Records(right), (std::vector<const void*>{before[0], before[2], before[7]}));
    EXPECT_TRUE(bEnabled(V::IDC_PARENT_PRINT));
    EXPECT_TRUE(bEnabled(V::IDC_PARENT_PREVIEW));
    // After an add, the last added entry becomes current, so the moves below act on Test Header.
    EXPECT_EQ(right.currentRow(), 2);

    // Two moves up take Test Header from row 2 to row 0. One move down then puts it at row 1.
    view.OnButtonMoveUp();
    view.OnButtonMoveUp();
    EXPECT_EQ(Entries(right), "Test Header|Current Graph|Equipment Table");
    view.OnButtonMoveDown();
    EXPECT_EQ(Entries(right), "Current Graph|Test Header|Equipment Table");
    EXPECT_EQ(Records(right), (std::vector<const void*>{before[0], before[7], before[2]}));

    // A drag of the first entry below the last.
    const QRect last = right.visualItemRect(right.item(2));
    // Dropped takes the source row and a point just inside the last item's bottom edge, which
    // places row 0 after the last entry.
    right.Dropped(0, QPoint(last.center().x(), last.bottom() - 1));
    EXPECT_EQ(Entries(right), "Test Header|Equipment Table|Current Graph");
    EXPECT_EQ(Records(right), (std::vector<const void*>{before[7], before[2], before[0]}));

    // Removing row 0 three times empties the selected list, whatever order the entries are in.
    for (int n = 0; n < 3; ++n)
    {
        right.setCurrentRow(0);
        view.OnButtonRemoveItems();
    }
    EXPECT_EQ(right.count(), 0);
    // Removed items return to the reportable list in BUILT_IN order with their original records,
    // and Print and Preview turn off again.
    EXPECT_EQ(Entries(left), BUILT_IN);
    EXPECT_EQ(Records(left), before);
    EXPECT_FALSE(bEnabled(V::IDC_PARENT_PRINT));
    EXPECT_FALSE(bEnabled(V::IDC_PARENT_PREVIEW));
}
