// The trace math view and dialog: which traces each list offers in the
// dialog and in a sequence step, what the update refuses (with the message
// and the control to correct), what it stores, and the dialog's OK running
// the step while Cancel leaves it alone.

#include "vistal/ui/report/TraceMathView.h"
#include "vistal/ui/report/TraceMathDlg.h"

#include "testsupport/TraceDialogsFixture.h"
#include "toolwell/ui/ColorPickerCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace
{
using View = CTraceMathView;

// A dialog stand-in with an OK button, for the view in dialog mode.
struct Host
{
    Host()
    {
        widget.resize(600, 400);
        auto* ok = new QPushButton(&widget);
        ok->setObjectName(QString::number(1));
        ok->setGeometry(500, 360, 80, 25);
    }
    QWidget widget;
};

// The whole text of the profile files written under the folder.
std::string ProfileText(const std::filesystem::path& folder)
{
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
        {
            std::ifstream file(entry.path());
            std::stringstream content;
            content << file.rdbuf();
            text += content.str();
        }
    return text;
}
} // namespace

class TraceMathViewTest : public TraceDialogsFixture
{
};

// The dialog lists the test's traces only; a step also the outputs of the
// steps before it (never later ones, nor its own); A-B traces only as A and
// B. Showing the steps one after the other lists each trace once.
TEST_F(TraceMathViewTest, ListsOfferTheTestsTracesAndInAStepTheEarlierStepsOutputs)
{
    Host host;
    View inDialog(&m_session, m_pSecondMath, &host.widget);
    View inTree;
    const struct
    {
        const char* what;
        View& view;
        CTraceMathProcess* step;
        const char* holdList;
        const char* traceList;
    } cases[] = {
        {"dialog", inDialog, m_pSecondMath, "Avg|Peak", "Avg|Diff|Peak"},
        {"first step", inTree, m_pFirstMath, "Avg|Peak|Scan", "Avg|Diff|Peak|Scan"},
        {"second step", inTree, m_pSecondMath, "Avg|Max1|Min1|Peak|Scan|StepDiff",
         "Avg|Diff|Max1|Min1|Peak|Scan|StepDiff"},
        {"second step again", inTree, m_pSecondMath, "Avg|Max1|Min1|Peak|Scan|StepDiff",
         "Avg|Diff|Max1|Min1|Peak|Scan|StepDiff"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.view.DisplayObject(c.step, &m_session);
        EXPECT_EQ(Entries(*Control<QListWidget>(c.view, View::IDC_HOLD_TRACES)), c.holdList);
        EXPECT_EQ(Entries(*Control<QComboBox>(c.view, View::IDC_TRACE_A)), c.traceList);
        EXPECT_EQ(Entries(*Control<QComboBox>(c.view, View::IDC_TRACE_B)), c.traceList);
    }
    // A new step shows the first two traces as A and B.
    EXPECT_EQ(Control<QComboBox>(inTree, View::IDC_TRACE_A)->currentText().toStdString(), "Avg");
    EXPECT_EQ(Control<QComboBox>(inTree, View::IDC_TRACE_B)->currentText().toStdString(), "Diff");
    EXPECT_EQ(inDialog.geometry().bottom(), 360 - 5 - 1) << "ends 5 pixels above OK";
    EXPECT_TRUE(inDialog.bInDialog());
    EXPECT_FALSE(inTree.bInDialog());
}

TEST_F(TraceMathViewTest, UpdateRefusesMissingNamesAndTracesAndMixedDetectors)
{
    const struct
    {
        const char* what;
        bool max, min, diff;
        const char* diffName;
        std::vector<const char*> ticked;
        unsigned int message; // 0: accepted
        const char* text;
    } cases[] = {
        {"A-B without name", false, false, true, "", {}, 4817, "Trace Name is a required entry"},
        {"Min without trace",
         false,
         true,
         false,
         "",
         {},
         3555,
         "No trace was selected for Min/Max hold."},
        {"peak and average",
         true,
         false,
         false,
         "",
         {"Avg", "Peak"},
         4910,
         "Traces selected for max-hold/min-hold cannot have different detector types"},
        {"mixed even without hold", false, false, false, "", {"Avg", "Peak"}, 4910, nullptr},
        {"nothing asked", false, false, false, "", {}, 0, nullptr},
        {"all three", true, true, true, "A minus B", {"Peak", "StepDiff"}, 0, nullptr},
    };
    View view;
    view.resize(600, 400);
    view.show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ui_test::ResetMessages();
        CTraceMathProcess::CNameVector none;
        m_pSecondMath->SetMinMaxTraceNames(none);
        m_pSecondMath->SetDirty(false, false);
        view.DisplayObject(m_pSecondMath, &m_session);
        Control<QCheckBox>(view, View::IDC_CREATE_MAX)->setChecked(c.max);
        Control<QCheckBox>(view, View::IDC_CREATE_MIN)->setChecked(c.min);
        Control<QCheckBox>(view, View::IDC_CREATE_DIFF)->setChecked(c.diff);
        Control<QLineEdit>(view, View::IDC_MIN_NAME)->setText("Low");
        Control<QLineEdit>(view, View::IDC_DIFF_NAME)->setText(c.diffName);
        auto* list = Control<QListWidget>(view, View::IDC_HOLD_TRACES);
        for (const char* name : c.ticked)
            list->findItems(name, Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        view.pGetDiffPicker()->SetColor(0x123456);

        const bool accepted = view.bUpdateObject();
        EXPECT_EQ(accepted, c.message == 0);
        if (!accepted)
        {
            ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.message});
            if (c.text)
            {
                EXPECT_EQ(ui_test::Messages().GetTexts().front().str(), c.text);
            }
            EXPECT_FALSE(m_pSecondMath->IsDirty(false)) << "the step is left as it was";
            EXPECT_FALSE(m_pSecondMath->bGetCreateDiffTrace());
            continue;
        }
        EXPECT_TRUE(ui_test::Messages().GetIds().empty());
        EXPECT_TRUE(m_pSecondMath->IsDirty(false));
        EXPECT_EQ(m_pSecondMath->bGetCreateMaxTrace(), c.max);
        EXPECT_EQ(m_pSecondMath->bGetCreateMinTrace(), c.min);
        EXPECT_EQ(m_pSecondMath->bGetCreateDiffTrace(), c.diff);
        EXPECT_EQ(m_pSecondMath->sGetMinTraceName().str(), "Low");
        EXPECT_EQ(m_pSecondMath->sGetMaxTraceName().str(), "Own Max");
        EXPECT_EQ(m_pSecondMath->sGetDiffTraceName().str(), c.diffName);
        EXPECT_EQ(m_pSecondMath->GetDiffTraceColor(), 0x123456u);
        EXPECT_EQ(m_pSecondMath->sGetTraceAName().str(), "Avg");
        EXPECT_EQ(m_pSecondMath->sGetTraceBName().str(), "Diff");
        CTraceMathProcess::CNameVector stored;
        m_pSecondMath->GetMinMaxTraceNames(stored);
        EXPECT_EQ(std::vector<CString>(stored.begin(), stored.end()),
                  std::vector<CString>(c.ticked.begin(), c.ticked.end()));
    }
    // Shown again, the step ticks what it stored and the edits follow the
    // boxes.
    view.DisplayObject(m_pSecondMath, &m_session);
    EXPECT_EQ(Entries(*Control<QListWidget>(view, View::IDC_HOLD_TRACES)),
              "Avg|Max1|Min1|Peak *|Scan|StepDiff *");
    EXPECT_TRUE(Control<QLineEdit>(view, View::IDC_DIFF_NAME)->isEnabled());
    Control<QCheckBox>(view, View::IDC_CREATE_DIFF)->click();
    EXPECT_FALSE(Control<QLineEdit>(view, View::IDC_DIFF_NAME)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(view, View::IDC_TRACE_A)->isEnabled());
    ui_test::SavePng(view, "trace_math_view");
}

// OK in the dialog stores and runs the step (the max-hold trace is made)
// and keeps the placement; a refused value keeps the dialog open; Cancel
// makes nothing.
TEST_F(TraceMathViewTest, TheDialogRunsTheStepOnOkAndNothingOnCancel)
{
    for (const bool ok : {true, false})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ui_test::ResetMessages();
        const char* name = ok ? "Top" : "Bottom";
        CTraceMathProcess process;
        CTraceMathDlg dialog(&m_session, process, nullptr);
        bool stayedOpen = false;
        QTimer::singleShot(0,
                           [&]
                           {
                               View* view = dialog.pGetView();
                               ASSERT_NE(view, nullptr);
                               Control<QCheckBox>(*view, View::IDC_CREATE_MAX)->click();
                               // No name yet: refused, the dialog stays.
                               dialog.OnOK();
                               stayedOpen = dialog.isVisible();
                               Control<QLineEdit>(*view, View::IDC_MAX_NAME)->setText(name);
                               auto* list = Control<QListWidget>(*view, View::IDC_HOLD_TRACES);
                               list->item(1)->setCheckState(Qt::Checked);
                               ui_test::SavePng(dialog, "trace_math_dialog");
                               if (ok)
                                   dialog.OnOK();
                               else
                                   dialog.OnCancel();
                           });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Trace Operations");
        EXPECT_EQ(dialog.pGetView(), nullptr) << "the view goes with the dialog";
        const CCompositeTrace* made = m_session.pGetCompositeTrace(name);
        EXPECT_EQ(made != nullptr, ok);
        if (made)
        {
            EXPECT_EQ(made->eGetType(), TRACETYPE_MAX);
        }
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4817});
    }
    EXPECT_NE(ProfileText(m_config.Path()).find("[TraceMathDlg]"), std::string::npos);
}
