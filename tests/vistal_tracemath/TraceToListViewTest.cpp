// The add-peaks view and dialog: which traces the list offers and ticks
// (a first display ticks and stores the first trace, so does a step whose
// traces are all gone), the margins per limit line ("None" shows 0 and
// keeps nothing typed), the whole-dB excursion, Add enabled only while a
// trace is ticked, and the dialog writing the view back however it ends.

#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/report/TraceToListDlg.h"

#include "testsupport/TraceDialogsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace
{
using ToListView = CTraceToListView;

std::vector<std::string> Names(const CTraceToRosteless& process)
{
    std::vector<CString> names;
    process.GetTraceNames(names);
    return {names.begin(), names.end()};
}
} // namespace

class TraceToListViewTest : public TraceDialogsFixture
{
};

TEST_F(TraceToListViewTest, AStepTicksItsStoredTracesOrTheFirstOneWhenNoneIsLeft)
{
    const struct
    {
        const char* what;
        bool first;
        std::vector<CString> stored;
        const char* shown;
        std::vector<std::string> storedAfter;
    } cases[] = {
        {"new step", true, {"Peak"}, "Avg *|Diff|Peak|Scan", {"Avg"}},
        {"stored traces", false, {"Peak", "Scan"}, "Avg|Diff|Peak *|Scan *", {"Peak", "Scan"}},
        {"traces gone", false, {"Gone"}, "Avg *|Diff|Peak|Scan", {"Avg"}},
        {"no traces stored", false, {}, "Avg *|Diff|Peak|Scan", {}},
    };
    ToListView view;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pAddPeaks->SetIsFirstDisplay(c.first);
        m_pAddPeaks->SetTraceNames(c.stored);
        view.DisplayObject(m_pAddPeaks, &m_session);
        EXPECT_EQ(Entries(*Control<QListWidget>(view, ToListView::IDC_TRACES)), c.shown);
        EXPECT_EQ(Names(*m_pAddPeaks), c.storedAfter);
        EXPECT_FALSE(m_pAddPeaks->bGetIsFirstDisplay());
    }
    // The interactive step is in no sequence: the test's traces only.
    CTraceToRosteless interactive;
    QWidget host;
    ToListView inDialog(&m_session, &interactive, &host);
    inDialog.DisplayObject(&interactive, &m_session);
    EXPECT_EQ(Entries(*Control<QListWidget>(inDialog, ToListView::IDC_TRACES)), "Avg *|Diff|Peak");
}

// Margins are kept per limit line while the user moves between lines;
// "None" shows 0 and a margin typed there reaches no line.
TEST_F(TraceToListViewTest, EachLimitLineKeepsItsMarginAndNoneKeepsNothing)
{
    m_pAddPeaks->SetLimitLine("Class B");
    m_pAddPeaks->SetPeakExcursion(12.7);
    m_pAddPeaks->SetUseMargin(false);
    ToListView view;
    view.DisplayObject(m_pAddPeaks, &m_session);
    auto* lines = Control<QComboBox>(view, ToListView::IDC_LIMIT_LINE);
    auto* margin = Control<QLineEdit>(view, ToListView::IDC_MARGIN);
    EXPECT_EQ(Entries(*lines), "None|Class A|Class B");
    EXPECT_EQ(lines->currentText().toStdString(), "Class B");
    EXPECT_EQ(margin->text().toStdString(), "-3");
    EXPECT_FALSE(margin->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(view, ToListView::IDC_EXCURSION)->text().toStdString(), "12");

    const struct
    {
        const char* line;
        const char* shown;
        const char* typed; // then the edit is left
    } steps[] = {
        {"None", "0", "5"},     {"Class A", "-6", "-10"},    {"Class B", "-3", nullptr},
        {"None", "0", nullptr}, {"Class A", "-10", nullptr},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.line);
        lines->setCurrentText(s.line);
        view.OnSelchangeComboLimitlines();
        EXPECT_EQ(margin->text().toStdString(), s.shown);
        if (s.typed)
        {
            margin->setText(s.typed);
            view.OnKillfocusEditMargin();
        }
    }
    Control<QCheckBox>(view, ToListView::IDC_USE_MARGIN)->click();
    EXPECT_TRUE(margin->isEnabled());
    ASSERT_TRUE(view.bUpdateObject());
    EXPECT_EQ(m_pAddPeaks->nGetMargin("Class A"), -10);
    EXPECT_EQ(m_pAddPeaks->nGetMargin("Class B"), -3);
    EXPECT_EQ(m_pAddPeaks->sGetLimitLine().str(), "Class A");
    EXPECT_TRUE(m_pAddPeaks->bGetUseMargin());
    // The excursion, shown in whole decibels and not touched, stays as
    // stored; one typed is taken.
    EXPECT_EQ(m_pAddPeaks->dGetPeakExcursion(), 12.7);
    Control<QLineEdit>(view, ToListView::IDC_EXCURSION)->setText("15");
    ASSERT_TRUE(view.bUpdateObject());
    EXPECT_EQ(m_pAddPeaks->dGetPeakExcursion(), 15.0);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty());
    ui_test::SavePng(view, "add_peaks_view");
}

// Add is enabled exactly while a trace is ticked; however the dialog ends
// (Add, Done, the close box), the view's values reach the step; a bad
// number is reported and the dialog still ends.
TEST_F(TraceToListViewTest, TheDialogWritesBackOnEveryWayOut)
{
    enum Way
    {
        ADD,
        DONE,
        CLOSE
    };
    const struct
    {
        Way way;
        const char* excursion;
        int result;
        double stored;
        const char* storedTrace; // the first display stores "Avg"
        std::vector<unsigned int> messages;
    } cases[] = {
        {ADD, "7", IDOK, 7.0, "Peak", {}},
        {DONE, "8", IDCANCEL, 8.0, "Peak", {}},
        {CLOSE, "9", IDCANCEL, 9.0, "Peak", {}},
        {DONE, "-1", IDCANCEL, 10.0, "Avg", {4820}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.excursion);
        ui_test::ResetMessages();
        CTraceToRosteless process;
        CTraceToListDlg dialog(&m_session, process, nullptr);
        std::vector<bool> addEnabled;
        QTimer::singleShot(
            0,
            [&]
            {
                ToListView* view = dialog.pGetView();
                ASSERT_NE(view, nullptr);
                auto* add = Control<QPushButton>(dialog, IDOK);
                auto* list = Control<QListWidget>(*view, ToListView::IDC_TRACES);
                addEnabled.push_back(add->isEnabled());
                list->item(0)->setCheckState(Qt::Unchecked);
                addEnabled.push_back(add->isEnabled());
                list->item(2)->setCheckState(Qt::Checked);
                addEnabled.push_back(add->isEnabled());
                Control<QLineEdit>(*view, ToListView::IDC_EXCURSION)->setText(c.excursion);
                ui_test::SavePng(dialog, "add_peaks_dialog");
                if (c.way == ADD)
                    add->click();
                else if (c.way == DONE)
                    Control<QPushButton>(dialog, IDCANCEL)->click();
                else
                    dialog.close();
            });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Peaks to List");
        EXPECT_EQ(addEnabled, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(dialog.pGetView(), nullptr);
        EXPECT_EQ(process.dGetPeakExcursion(), c.stored);
        EXPECT_EQ(Names(process), std::vector<std::string>{c.storedTrace});
        EXPECT_EQ(ui_test::Messages().GetIds(), c.messages);
    }
}
