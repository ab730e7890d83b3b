// The name dialog, the string-selection dialog and the trace dialog as the
// user drives them: when OK may be pressed, what comes back at OK, and what
// the trace dialog refuses and keeps in the profile.

#include "vistal/ui/common/NameDlg.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "vistal/ui/graph/TracePropsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal/DefaultTrees.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using ui_test::pFindControl;

namespace
{
class SmallDialogsTest : public ::testing::Test
{
protected:
    // English lexicon once for the suite, before any dialog builds its texts.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Runs the dialog; while it is open, act runs and then, unless it ended
    // the dialog, the dialog is cancelled. The dialog's result.
    template <class Dialog>
    static int Run(Dialog& dialog, std::function<int()> run, std::function<void()> act)
    {
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               act();
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return run();
    }

    static QPushButton* Ok(QWidget& dialog) { return pFindControl<QPushButton>(&dialog, IDOK); }

    // Sends only a key press, synchronously; text is what a line edit inserts for it.
    static void Key(QWidget* widget, Qt::Key key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }
};

// Converts to std::string so the vectors compare and print in gtest messages.
std::vector<std::string> Strs(const std::vector<CString>& items)
{
    std::vector<std::string> result;
    for (const CString& item : items)
        result.push_back(item.str());
    return result;
}
} // namespace

TEST_F(SmallDialogsTest, NameDialogEnablesOkOnlyWhileTheNameHoldsText)
{
    CNameDlg dialog("Rename Trace", "Trace Name");
    // OK's state is sampled four times: empty name, after typing "a", after Backspace, and after a
    // silent change plus focus, giving false, true, false, true.
    std::vector<bool> okStates;
    const int result = Run(
        dialog, [&] { return dialog.DoModal(); },
        [&]
        {
            auto* edit = pFindControl<QLineEdit>(&dialog, CNameDlg::IDC_NAME);
            okStates.push_back(Ok(dialog)->isEnabled());
            Key(edit, Qt::Key_A, "a");
            okStates.push_back(Ok(dialog)->isEnabled());
            Key(edit, Qt::Key_Backspace);
            okStates.push_back(Ok(dialog)->isEnabled());
            // A change the edit does not report as typing is caught on focus.
            const QSignalBlocker quiet(edit);
            edit->setText("Trace 2");
            QFocusEvent focus(QEvent::FocusIn);
            QApplication::sendEvent(edit, &focus);
            okStates.push_back(Ok(dialog)->isEnabled());
            EXPECT_EQ(dialog.windowTitle(), "Rename Trace");
            EXPECT_EQ(pFindControl<QLabel>(&dialog, CNameDlg::IDC_LABEL)->text(), "Trace Name");
            // Clicking OK ends the loop with IDOK and leaves the typed name in m_strName.
            Ok(dialog)->click();
        });
    EXPECT_EQ(okStates, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strName, "Trace 2");
}

TEST_F(SmallDialogsTest, StringSelectionReturnsWhatTheVectorsAskFor)
{
    struct Case
    {
        const char* name;
        bool withChecks;
        bool withObjects;
        bool checkAll;
        std::vector<bool> checksIn;
        std::vector<int> untick; // rows the user unticks
        std::vector<std::string> items;
        std::vector<bool> checks;
        std::vector<int> objects; // indices into the objects given
    };
    // For example, the first case passes checks {true, false, true} and unticks row 2: all three
    // items and objects stay and checks become {true, false, false}. The second, with no checks
    // and all ticked, unticks row 1 and keeps only Sweep and Paths with objects 0 and 2.
    const std::vector<Case> cases = {
        {"checks keep every item",
         true,
         true,
         false,
         {true, false, true},
         {2},
         {"Sweep", "Limits", "Paths"},
         {true, false, false},
         {0, 1, 2}},
        {"without checks only the ticked",
         false,
         true,
         true,
         {},
         {1},
         {"Sweep", "Paths"},
         {},
         {0, 2}},
        {"all unticked gives empty", false, true, true, {}, {0, 1, 2}, {}, {}, {}},
        {"without objects", false, false, true, {}, {}, {"Sweep", "Limits", "Paths"}, {}, {}},
    };
    // Distinct pointer values that the test only compares.
    CObject* objects[3] = {reinterpret_cast<CObject*>(0x10), reinterpret_cast<CObject*>(0x20),
                           reinterpret_cast<CObject*>(0x30)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The vectors are rebuilt for each case, because Display writes its result back into them.
        std::vector<CString> items = {"Sweep", "Limits", "Paths"};
        std::vector<bool> checks = c.checksIn;
        std::vector<CObject*> objectVector(objects, objects + 3);
        CStringSelectDlg dialog;
        const int result = Run(
            dialog,
            [&]
            {
                // Checks and objects are passed as null when the case leaves them out.
                return dialog.Display(&items, "Caption", c.withChecks ? &checks : nullptr,
                                      c.withObjects ? &objectVector : nullptr, "Prompt", true,
                                      c.checkAll);
            },
            [&]
            {
                auto* list = pFindControl<QListWidget>(&dialog, CStringSelectDlg::IDC_LIST);
                for (int row : c.untick)
                    list->item(row)->setCheckState(Qt::Unchecked);
                Ok(dialog)->click();
            });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Strs(items), c.items);
        // The checks vector is compared only when it was passed in.
        if (c.withChecks)
        {
            EXPECT_EQ(checks, c.checks);
        }
        if (c.withObjects)
        {
            std::vector<CObject*> expected;
            for (int i : c.objects)
                expected.push_back(objects[i]);
            EXPECT_EQ(objectVector, expected);
        }
    }
}

TEST_F(SmallDialogsTest, StringSelectionLayoutAndCancel)
{
    std::vector<CString> items = {"A", "B"};
    std::vector<bool> checks = {true, false};
    CStringSelectDlg dialog;
    const int result = Run(
        dialog,
        [&] { return dialog.Display(&items, "Import Traces", &checks, nullptr, "", false, false); },
        [&]
        {
            auto* cancel = pFindControl<QPushButton>(&dialog, IDCANCEL);
            EXPECT_FALSE(cancel->isVisible());
            EXPECT_EQ(Ok(dialog)->text(), "OK");
            EXPECT_FALSE(pFindControl<QLabel>(&dialog, CStringSelectDlg::IDC_PROMPT)->isVisible());
            EXPECT_EQ(dialog.windowTitle(), "Import Traces");
            // OK stands at the right edge, where Cancel stands otherwise.
            EXPECT_EQ(Ok(dialog)->geometry().right(), dialog.layout()->contentsRect().right());
            // A double click toggles the selected item.
            auto* list = pFindControl<QListWidget>(&dialog, CStringSelectDlg::IDC_LIST);
            list->setCurrentRow(1);
            // OnDblClkList is called directly; row 1 goes from unticked to ticked.
            dialog.OnDblClkList();
            EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        });
    // Closed without OK: the vectors are untouched.
    EXPECT_EQ(result, IDCANCEL);
    // Row 1 was ticked in the list, yet without OK neither vector changes.
    EXPECT_EQ(Strs(items), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
}

namespace
{
// Collects the first item, then fails.
class FailingSelectDlg : public CStringSelectDlg
{
protected:
    // Throws at once, to show how Display handles an exception raised while collecting at OK.
    void CollectResult() override { throw std::length_error("vector too long"); }
};
} // namespace

TEST_F(SmallDialogsTest, StringSelectionFailureWhileCollectingIsReportedAndStillEndsWithOk)
{
    std::vector<CString> items = {"A"};
    FailingSelectDlg dialog;
    const int result = Run(
        dialog, [&] { return dialog.Display(&items, "C", nullptr, nullptr, "P"); },
        [&] { Ok(dialog)->click(); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ui_test::Messages().GetIds(), (std::vector<unsigned int>{4825}));
}

namespace
{
// The default test as the current one, with an A-B trace "Diff", and the
// profile in a folder of its own.
class TracePropsTest : public SmallDialogsTest
{
protected:
    void SetUp() override
    {
        // A fresh default test per test, with an added trace named "Diff" of type TRACETYPE_AB.
        m_pSession.reset(pCreateDefaultTestSetup());
        auto* ab = new CCompositeTrace();
        ab->SetName("Diff");
        ab->SetType(TRACETYPE_AB);
        m_pSession->Insert(ab);
        m_app.m_pSession = m_pSession.get();
    }

    // Reads ten placement entries in a fixed order, using -999 for a missing one; index 1 is
    // ShowCmd, 6 Left, 7 Top and 8 Right.
    static std::vector<int> Placement()
    {
        std::vector<int> values;
        CProfileStore store(profile_keys::APPLICATION);
        for (const char* entry : {"Flags", "ShowCmd", "Min x", "Min y", "Max x", "Max y", "Left",
                                  "Top", "Right", "Bottom"})
            values.push_back(store.GetProfileInt(CTracePropsDlg::PLACEMENT, entry, -999));
        return values;
    }

    // Declared first, so the profile folder is set before the other members are built and removed
    // only after them.
    ConfigHome m_config;
    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
};
} // namespace

TEST_F(TracePropsTest, OpensWithTextsAndNoStatusButtonForMinusOne)
{
    // m_nCreateStatus is left unset; neither radio button is checked.
    CTracePropsDlg dialog;
    dialog.m_strName = "Receiver";
    Run(
        dialog, [&] { return dialog.DoModal(); },
        [&]
        {
            EXPECT_EQ(dialog.windowTitle(), "Get Receiver Trace");
            auto* replace = pFindControl<QRadioButton>(&dialog, CTracePropsDlg::IDC_REPLACE);
            auto* maxHold = pFindControl<QRadioButton>(&dialog, CTracePropsDlg::IDC_MAX_HOLD);
            EXPECT_EQ(replace->text(), "Replace existing data");
            EXPECT_EQ(maxHold->text(), "Add results to existing data (max hold)");
            EXPECT_FALSE(replace->isChecked());
            EXPECT_FALSE(maxHold->isChecked());
            auto* edit = pFindControl<QLineEdit>(&dialog, CTracePropsDlg::IDC_NAME);
            // The given name comes in fully selected in the edit.
            EXPECT_EQ(edit->selectedText(), "Receiver");
            EXPECT_TRUE(Ok(dialog)->isEnabled());
            // The colour picker is found by its id and cast; the ASSERT stops before a null
            // pointer is used.
            auto* picker = dynamic_cast<CColorPickerCtrl*>(
                pFindControl<QWidget>(&dialog, CColorPickerCtrl::ID_CONTROL));
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->GetColor(), RGB(0, 0, 255));
        });
}

TEST_F(TracePropsTest, EveryEndingWritesThePlacementAndAnABNameKeepsItOpen)
{
    struct Case
    {
        const char* name;
        const char* traceName;
        std::function<void(CTracePropsDlg&)> end;
        int result;
        std::vector<unsigned int> messages;
    };
    // The refused case ends with IDCANCEL only because Run rejects the dialog that OnOK left open.
    const std::vector<Case> cases = {
        {"OK", "Receiver", [](CTracePropsDlg& d) { d.OnOK(); }, IDOK, {}},
        {"refused A-B name", "Diff", [](CTracePropsDlg& d) { d.OnOK(); }, IDCANCEL, {4907}},
        {"Cancel", "Receiver", [](CTracePropsDlg& d) { d.OnCancel(); }, IDCANCEL, {}},
        {"close box", "Receiver", [](CTracePropsDlg& d) { d.close(); }, IDCANCEL, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Messages are reset and each case gets its own profile, so neither messages nor a
        // placement from an earlier case can leak in.
        ui_test::ResetMessages();
        const ConfigHome freshProfile;
        CTracePropsDlg dialog;
        dialog.m_strName = c.traceName;
        // Status 1 must survive an OK unchanged.
        dialog.m_nCreateStatus = 1;
        bool stayedOpen = false;
        std::vector<int> placement;
        QPoint where;
        const int result = Run(
            dialog, [&] { return dialog.DoModal(); },
            [&]
            {
                // Moved before ending, so the stored Left and Top can be compared with a known
                // position.
                dialog.move(40, 50);
                where = dialog.geometry().topLeft();
                c.end(dialog);
                // The profile is read right after the ending, before Run's own reject, so a
                // refused OK must have written it already.
                placement = Placement();
                stayedOpen = dialog.isVisible();
                // Only a refused name keeps the dialog open, and then the name is selected again.
                if (stayedOpen)
                {
                    EXPECT_EQ(
                        pFindControl<QLineEdit>(&dialog, CTracePropsDlg::IDC_NAME)->selectedText(),
                        c.traceName);
                }
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stayedOpen, !c.messages.empty());
        EXPECT_EQ(ui_test::Messages().GetIds(), c.messages);
        // ShowCmd is stored as 1, and Right greater than Left means a real width was saved.
        EXPECT_EQ(placement[1], 1);
        EXPECT_EQ(placement[6], where.x()) << "Left";
        EXPECT_EQ(placement[7], where.y()) << "Top";
        EXPECT_GT(placement[8], placement[6]);
        // Status and colour are checked only when OK succeeded.
        if (c.result == IDOK)
        {
            EXPECT_EQ(dialog.m_nCreateStatus, 1);
            EXPECT_EQ(dialog.m_crColor, RGB(0, 0, 255));
        }
    }
}
