// The select-setup dialog in its three modes, on a resource library with its
// database open: what each mode shows, what OK returns, and what reaches the
// file at once (also when the dialog is cancelled).

#include "vistal/ui/setup/SelectSetup.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "ordovan/TestSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/TempDatabase.h"
#include "vistal/ui/setup/SetupChooser.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Rows = std::vector<std::string>;

// A library whose "Test Setups" folder holds "Bench" (Run A, Run B, Run C)
// and "Chamber" (Scan), saved into a new .rdb that stays open.
class SetupLibrary
{
public:
    // The database is created and the empty library saved into it before any folder is added, so
    // AddFolder works on a library whose database is already open, as the dialog does. Chamber is
    // added before Bench, so the file holds them in that order (see STORED).
    SetupLibrary()
    {
        m_library = std::make_unique<CMeasurementResources>(false);
        // m_db stays open for the fixture's whole life; the Stored reads below expect nodes added
        // after this point to be in the file without a further Save.
        m_db.Create(m_file.m_path, true);
        m_library->Save(&m_db, true, true);
        m_db.FinishCreate();
        // Non-owning pointer into m_library's tree, valid while m_library lives.
        m_setups = m_library->pGetTestSetups();
        AddFolder("Chamber", {"Scan"});
        AddFolder("Bench", {"Run A", "Run B", "Run C"});
    }

    // Added as the dialog adds: into the library with its database open.
    void AddFolder(const char* name, std::vector<const char*> setups)
    {
        // The folder and its setups are handed to the tree with new, and nothing here deletes
        // them.
        auto* folder = new CFolder(false);
        folder->SetName(name);
        m_setups->AddSubNode(folder);
        for (const char* setupName : setups)
        {
            auto* setup = new CTestSetup(false);
            setup->SetName(setupName);
            // Each setup's description is "About " plus its name, e.g. "Run A" gives "About Run
            // A", the text after "|" in the STORED rows.
            setup->SetDescription(CString("About ") + setupName);
            folder->AddSubNode(setup);
        }
    }

    // What the file holds under "Test Setups": each folder, then its
    // setups indented with their descriptions.
    Rows Stored()
    {
        // The file is reopened through a second CDB and a fresh library, so the rows show what was
        // written, not what the in-memory tree holds.
        CDB db;
        db.Open(m_file.m_path);
        CMeasurementResources reopened(false);
        reopened.SetInMemory(false);
        // The reopened library is pointed at the file's root object before Restore, so it reads
        // the whole saved tree.
        reopened.SetOID(db.GetRootOID());
        reopened.Restore(&db, false, false);
        Rows rows;
        // Two cursors are needed because the inner walk over a folder's setups runs while the
        // outer walk over folders is still in progress.
        NODEPOS pos, inner;
        CFolder* setups = reopened.pGetTestSetups();
        for (CTreeNode* folder = setups->pGetFirstSubNode(pos); folder;
             folder = setups->pGetNextSubNode(pos))
        {
            rows.push_back(folder->sGetName().str());
            for (CTreeNode* node = folder->pGetFirstSubNode(inner); node;
                 node = folder->pGetNextSubNode(inner))
            {
                // A child that is not a CTestSetup still gets a row, with "?" for its description,
                // so an unexpected node shows up in a comparison instead of being skipped.
                auto* setup = dynamic_cast<CTestSetup*>(node);
                rows.push_back("  " + node->sGetName().str() + "|" +
                               (setup ? setup->sGetDescription().str() : "?"));
            }
        }
        return rows;
    }

    CFolder* Setups() const { return m_setups; }

private:
    // Declared first, so m_path is set before the constructor body uses it, and m_file is
    // destroyed after m_db and m_library.
    TempDatabase m_file{"Resources.rdb"};
    CDB m_db;
    std::unique_ptr<CMeasurementResources> m_library;
    CFolder* m_setups = nullptr;
};

class SelectSetupTest : public ::testing::Test
{
protected:
    // The expected texts below (titles, button captions, tooltips, question texts) are the English
    // ones.
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }

    template <class T> static T* Control(CSelectSetup& dialog, int id)
    {
        // A missing control is reported with its id as a non-fatal failure and returned as null.
        T* control = ui_test::pFindControl<T>(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Each helper names one control of the dialog by the id it is looked up with.
    static QComboBox* Folders(CSelectSetup& d) { return Control<QComboBox>(d, 1187); }
    static QListWidget* List(CSelectSetup& d) { return Control<QListWidget>(d, 1182); }
    static QLineEdit* Name(CSelectSetup& d) { return Control<QLineEdit>(d, 1004); }
    static QPlainTextEdit* Description(CSelectSetup& d) { return Control<QPlainTextEdit>(d, 1180); }
    static QAbstractButton* Button(CSelectSetup& d, int id)
    {
        return Control<QAbstractButton>(d, id);
    }

    static Rows Listed(CSelectSetup& dialog)
    {
        Rows rows;
        // Item texts in row order, converted from QString for comparison with Rows.
        for (int row = 0; row < List(dialog)->count(); ++row)
            rows.push_back(FromQString(List(dialog)->item(row)->text()).str());
        return rows;
    }

    static void LeaveFocus(QWidget* widget)
    {
        // A synthetic FocusOut is sent straight to the widget, so its leave handling runs even
        // though the dialog is not shown and focus never really moves.
        QFocusEvent event(QEvent::FocusOut);
        QApplication::sendEvent(widget, &event);
    }

    // Runs script on the dialog once it is shown modally; the script ends it.
    static void WhenShown(std::function<void(CSelectSetup&)> script)
    {
        // The timer fires only once an event loop runs, that is, inside the modal call that shows
        // the dialog, so WhenShown must be called before that call.
        QTimer::singleShot(0,
                           [script]
                           {
                               // Only the first visible CSelectSetup among the top-level widgets
                               // is scripted.
                               for (QWidget* widget : QApplication::topLevelWidgets())
                                   if (auto* dialog = dynamic_cast<CSelectSetup*>(widget);
                                       dialog && dialog->isVisible())
                                   {
                                       script(*dialog);
                                       // If the script did not end the dialog, it is cancelled
                                       // here so the modal call returns instead of hanging the
                                       // test.
                                       if (dialog->isVisible())
                                       {
                                           ADD_FAILURE() << "the script left the dialog open";
                                           dialog->done(IDCANCEL);
                                       }
                                       return;
                                   }
                               ADD_FAILURE() << "no dialog shown";
                           });
    }
};

// In the order the folders were added (the combo box sorts them).
const Rows STORED = {"Chamber",
                     "  Scan|About Scan",
                     "Bench",
                     "  Run A|About Run A",
                     "  Run B|About Run B",
                     "  Run C|About Run C"};
} // namespace

TEST_F(SelectSetupTest, EachModeShowsItsTitleButtonsAndTexts)
{
    // cancel and smallButtons say whether the Cancel button and the four tool buttons are shown;
    // description says whether the description box is editable; picture names the saved
    // screenshot.
    struct Case
    {
        CSelectSetup::MODE mode;
        const char* title;
        const char* ok;
        bool cancel;
        bool smallButtons;
        bool description;
        const char* picture;
    };
    // Only manage mode hides Cancel and captions OK "Close"; only new mode hides the tool buttons
    // and greys the description.
    const Case cases[] = {
        {CSelectSetup::MODE_NEW, "New Test: Select Test Setup", "OK", true, false, false,
         "select_setup_new"},
        {CSelectSetup::MODE_SAVE, "Save Test Setup", "Save", true, true, true, "select_setup_save"},
        {CSelectSetup::MODE_MANAGE, "Test Setups", "Close", false, true, true,
         "select_setup_manage"},
    };
    // One library serves all three modes, each with a dialog of its own.
    SetupLibrary library;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        CSelectSetup dialog;
        // The folder named here is selected at once, so the list shows only Chamber's setup, Scan.
        dialog.Prepare(c.mode, library.Setups(), "Chamber");
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(Control<QPushButton>(dialog, IDOK)->text(), c.ok);
        EXPECT_EQ(Control<QPushButton>(dialog, IDCANCEL)->text(), "Cancel");
        EXPECT_EQ(Control<QPushButton>(dialog, 9)->text(), "Help");
        // isHidden rather than isVisible, because the dialog is never shown and isVisible would be
        // false for every control.
        EXPECT_EQ(!Control<QPushButton>(dialog, IDCANCEL)->isHidden(), c.cancel);
        EXPECT_EQ(Control<QLabel>(dialog, 1186)->text(), "Folder:");
        EXPECT_EQ(Control<QLabel>(dialog, 1002)->text(), "Setup Name:");
        EXPECT_EQ(Control<QLabel>(dialog, 1181)->text(), "Description:");
        EXPECT_EQ(Description(dialog)->isEnabled(), c.description);
        const std::pair<int, const char*> tips[] = {{1049, "Move Up"},
                                                    {1003, "Move Down"},
                                                    {1047, "Delete Setup"},
                                                    {1048, "Delete Folder"}};
        for (const auto& [id, tip] : tips)
        {
            EXPECT_EQ(!Button(dialog, id)->isHidden(), c.smallButtons) << id;
            EXPECT_EQ(Button(dialog, id)->toolTip(), tip) << id;
            EXPECT_FALSE(Button(dialog, id)->icon().isNull()) << id;
        }
        EXPECT_EQ(Folders(dialog)->currentText(), "Chamber");
        EXPECT_EQ(Listed(dialog), Rows{"Scan"});
        // Selecting a row fills the name and description boxes from that setup.
        List(dialog)->setCurrentRow(0);
        EXPECT_EQ(Name(dialog)->text(), "Scan");
        EXPECT_EQ(Description(dialog)->toPlainText(), "About Scan");
        EXPECT_TRUE(ui_test::SavePng(dialog, c.picture));
    }
}

TEST_F(SelectSetupTest, NewModeReturnsTheSetupOfTheTypedName)
{
    struct Case
    {
        const char* typed;
        const char* setup; // null: none
    };
    // "run b" must match "Run B" without regard to case; a name matching nothing and one of spaces
    // only both give null. The script clicks OK once, so all three must close the dialog.
    const Case cases[] = {{"run b", "Run B"}, {"Nothing like it", nullptr}, {"  ", nullptr}};
    SetupLibrary library;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        WhenShown(
            [&](CSelectSetup& dialog)
            {
                Name(dialog)->setText(c.typed);
                Control<QPushButton>(dialog, IDOK)->click();
            });
        // "Nowhere" is no folder; the dialog falls back to the first folder in the combo box,
        // which sorts Bench before Chamber, and writes its name back.
        CString folder = "Nowhere";
        CTestSetup* setup = setup_chooser::Get().pShowNew(library.Setups(), folder);
        EXPECT_EQ(setup ? setup->sGetName().str() : "(null)", c.setup ? c.setup : "(null)");
        EXPECT_EQ(folder, "Bench") << "the first folder was taken and written back";
    }
    // Cancel leaves the folder name alone; an empty name leaves the dialog open.
    CString folder = "Chamber";
    WhenShown(
        [](CSelectSetup& dialog)
        {
            // With nothing typed, OK is refused and the dialog stays open.
            dialog.OnOK();
            EXPECT_TRUE(dialog.isVisible());
            Control<QPushButton>(dialog, IDCANCEL)->click();
        });
    // Cancelled, the chooser returns null and leaves the folder argument untouched.
    EXPECT_EQ(setup_chooser::Get().pShowNew(library.Setups(), folder), nullptr);
    EXPECT_EQ(folder, "Chamber");
}

TEST_F(SelectSetupTest, SaveModeAsksBeforeReplacingAndTakesTheSelectedSetupForABlankName)
{
    struct Case
    {
        const char* typed;
        int selectRow; // -1: none
        // With no scripted answer the box takes its default button, which MB_DEFBUTTON2 makes No,
        // so the first case is asked but does not replace.
        int answer;    // to the replace question; 0: none scripted (the default button)
        bool asked;
        bool closed;
        const char* setup; // null: none
        Rows stored;       // the file afterwards
    };
    // Traced: "Run A" unanswered stays open with the file unchanged; "Run A" with Yes returns Run
    // A and its description becomes "Typed"; spaces with row 1 selected take Run B without asking;
    // spaces with nothing selected stay open; "  New Run " is trimmed to "New Run" and appended as
    // the last setup of Bench.
    const Case cases[] = {
        {"Run A", -1, 0, true, false, nullptr, STORED},
        {"Run A",
         -1,
         IDYES,
         true,
         true,
         "Run A",
         {"Chamber", "  Scan|About Scan", "Bench", "  Run A|Typed", "  Run B|About Run B",
          "  Run C|About Run C"}},
        {"   ",
         1,
         0,
         false,
         true,
         "Run B",
         {"Chamber", "  Scan|About Scan", "Bench", "  Run A|About Run A", "  Run B|Typed",
          "  Run C|About Run C"}},
        {"   ", -1, 0, false, false, nullptr, STORED},
        {"  New Run ",
         -1,
         0,
         false,
         true,
         "New Run",
         {"Chamber", "  Scan|About Scan", "Bench", "  Run A|About Run A", "  Run B|About Run B",
          "  Run C|About Run C", "  New Run|Typed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        // A fresh library per case, so no case sees another's writes.
        SetupLibrary library;
        // The recorded boxes are cleared first, so shown holds only this case's question.
        ui_test::ResetMessages();
        if (c.answer)
            ui_test::Messages().AnswerBox(c.answer);
        CSelectSetup dialog;
        dialog.Prepare(CSelectSetup::MODE_SAVE, library.Setups(), "Bench");
        if (c.selectRow >= 0)
            List(dialog)->setCurrentRow(c.selectRow);
        Name(dialog)->setText(c.typed);
        Description(dialog)->setPlainText("Typed");
        // The dialog is never shown: OK is called directly and result() reads back whether it
        // ended, with 0 meaning it stayed open.
        dialog.OnOK();

        const auto shown = ui_test::Messages().GetShown();
        ASSERT_EQ(shown.size(), c.asked ? 1u : 0u);
        if (c.asked)
        {
            EXPECT_EQ(shown[0].request.sText,
                      CString(c.typed) + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(shown[0].request.sCaption, "");
            EXPECT_EQ(shown[0].request.nType, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
        EXPECT_EQ(dialog.result(), c.closed ? IDOK : 0);
        // The setup is read only when the dialog closed; for the others a setup pointer means
        // nothing.
        CTestSetup* setup = c.closed ? dialog.pGetSetup() : nullptr;
        EXPECT_EQ(setup ? setup->sGetName().str() : "(null)", c.setup ? c.setup : "(null)");
        if (setup)
            StoreInLibrary(*setup); // the caller saves the setup it fills
        EXPECT_EQ(library.Stored(), c.stored);
    }
}

TEST_F(SelectSetupTest, ManageModeWritesItsFolderNameBackAndHelpAsksTheMainWindow)
{
    SetupLibrary library;
    // A fake application whose main window records messages, so the Help request can be checked.
    CFakeApplication app;
    CRecordingTarget mainWindow;
    app.m_pMainWnd = &mainWindow;
    CString folder = "Bench";
    WhenShown(
        [](CSelectSetup& dialog)
        {
            EXPECT_TRUE(Control<QPushButton>(dialog, IDCANCEL)->isHidden());
            // Help sends the main window exactly one WM_COMMAND, checked after the dialog closes.
            Control<QPushButton>(dialog, 9)->click();
            // Index 1 is Chamber, since the combo box sorts Bench before Chamber.
            Folders(dialog)->setCurrentIndex(1);
            EXPECT_EQ(Listed(dialog), Rows{"Scan"});
            Control<QPushButton>(dialog, IDOK)->click();
        });
    // Manage mode returns nothing; its result is the selected folder's name, written back into
    // folder.
    setup_chooser::Get().ShowManage(library.Setups(), folder);
    EXPECT_EQ(folder, "Chamber");
    const auto received = mainWindow.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_COMMAND);
    EXPECT_EQ(received[0].wParam, 32956u);
}

TEST_F(SelectSetupTest, AFolderTypedIntoTheComboIsStoredOnLeavingItInEveryMode)
{
    struct Case
    {
        CSelectSetup::MODE mode;
        const char* typed;
        const char* folder; // selected afterwards
        Rows stored;
    };
    // " Lab 1 " is trimmed and added as a new folder; a name full of quotes and semicolons must
    // come back from the file exactly as typed; "chamber" matches Chamber without regard to case,
    // so it is selected and no folder is added.
    const Case cases[] = {
        {CSelectSetup::MODE_NEW, " Lab 1 ", "Lab 1", {"Lab 1"}},
        {CSelectSetup::MODE_SAVE,
         "O'Brien\"; DROP TABLE \"CTreeNode\";--",
         "O'Brien\"; DROP TABLE \"CTreeNode\";--",
         {"O'Brien\"; DROP TABLE \"CTreeNode\";--"}},
        {CSelectSetup::MODE_MANAGE, "chamber", "Chamber", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        SetupLibrary library;
        CSelectSetup dialog;
        dialog.Prepare(c.mode, library.Setups(), "Bench");
        Folders(dialog)->setEditText(c.typed);
        // Leaving the combo box is what turns the typed text into a folder.
        LeaveFocus(Folders(dialog));
        EXPECT_EQ(Folders(dialog)->currentText(), c.folder);
        // The dialog is cancelled, yet the expected file still has the new folder: it was written
        // when the combo box lost focus.
        dialog.reject();

        // New folders come after the existing ones, in the order added.
        Rows expected = STORED;
        for (const std::string& added : c.stored)
            expected.push_back(added);
        EXPECT_EQ(library.Stored(), expected);
    }
}

TEST_F(SelectSetupTest, DeletingFoldersAsksEveryTimeAndSelectsTheNewLast)
{
    SetupLibrary library;
    // Empty is added last, so the file holds Chamber, Bench, Empty, and the combo box sorts them
    // Bench, Chamber, Empty.
    library.AddFolder("Empty", {});
    CSelectSetup dialog;
    dialog.Prepare(CSelectSetup::MODE_MANAGE, library.Setups(), "Empty");
    ASSERT_EQ(Folders(dialog)->currentText(), "Empty");

    struct Step
    {
        int answer;
        const char* selected; // afterwards
        Rows listed;
    };
    // Traced: Cancel keeps Empty; OK deletes Empty and selects the new last, Chamber; with two
    // left the last, Chamber, is selected and deleted, leaving Bench; the last OK deletes Bench
    // and leaves nothing selected. A folder with setups in it is asked about like an empty one.
    const Step steps[] = {
        {IDCANCEL, "Empty", {}},
        {IDOK, "Chamber", {"Scan"}},
        {IDOK, "Bench", {"Run A", "Run B", "Run C"}},
        {IDOK, "", {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.selected);
        ui_test::ResetMessages();
        ui_test::Messages().AnswerBox(step.answer);
        // With Bench and Chamber left, the last one is picked so the step deletes Chamber, not
        // Bench.
        if (Folders(dialog)->count() == 2)
            Folders(dialog)->setCurrentIndex(1); // the last
        Button(dialog, 1048)->click();
        const auto shown = ui_test::Messages().GetShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.sCaption, "Delete");
        EXPECT_EQ(shown[0].request.nId, 4807u);
        EXPECT_EQ(shown[0].request.nType, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(Folders(dialog)->currentText(), step.selected);
        EXPECT_EQ(Listed(dialog), step.listed);
    }
    EXPECT_EQ(library.Stored(), Rows{});
    // With no folder left, Delete Folder is greyed.
    EXPECT_FALSE(Button(dialog, 1048)->isEnabled());
}

TEST_F(SelectSetupTest, UpAndDownMoveStoredSetupsAndGreyAtTheEnds)
{
    SetupLibrary library;
    CSelectSetup dialog;
    dialog.Prepare(CSelectSetup::MODE_MANAGE, library.Setups(), "Bench");
    // Row 1 of Bench is Run B.
    List(dialog)->setCurrentRow(1);

    struct Step
    {
        int button;
        Rows order;
        bool up;
        bool down;
    };
    // Traced: Up moves Run B to the top, which greys Up; the second Up is greyed and not clicked,
    // so nothing moves; Down puts Run B back in the middle with both enabled; Down again puts it
    // last, which greys Down.
    const Step steps[] = {
        {1049, {"Run B", "Run A", "Run C"}, false, true},
        {1049, {"Run B", "Run A", "Run C"}, false, true}, // greyed: nothing moves
        {1003, {"Run A", "Run B", "Run C"}, true, true},
        {1003, {"Run A", "Run C", "Run B"}, true, false},
    };
    for (const Step& step : steps)
    {
        // A greyed button is not clicked, so the step checks that the order and the file stay as
        // they were.
        if (Button(dialog, step.button)->isEnabled())
            Button(dialog, step.button)->click();
        EXPECT_EQ(Listed(dialog), step.order);
        EXPECT_EQ(Button(dialog, 1049)->isEnabled(), step.up);
        EXPECT_EQ(Button(dialog, 1003)->isEnabled(), step.down);
        // After every step the file holds Bench's setups in the listed order: moves are written at
        // once.
        Rows stored = {"Chamber", "  Scan|About Scan", "Bench"};
        for (const std::string& name : step.order)
            stored.push_back("  " + name + "|About " + name);
        EXPECT_EQ(library.Stored(), stored);
    }

    // The name selects its setup; the description is stored on leaving it;
    // Delete setup removes the selected one.
    Name(dialog)->setText("run C");
    EXPECT_EQ(List(dialog)->currentRow(), 1) << "found without regard to case";
    Name(dialog)->setText("Run C");
    EXPECT_EQ(List(dialog)->currentRow(), 1);
    EXPECT_EQ(Description(dialog)->toPlainText(), "About Run C");
    Description(dialog)->setPlainText("Changed");
    // The changed description reaches the file only when the box loses focus.
    LeaveFocus(Description(dialog));
    EXPECT_EQ(library.Stored(),
              (Rows{"Chamber", "  Scan|About Scan", "Bench", "  Run A|About Run A",
                    "  Run C|Changed", "  Run B|About Run B"}));
    // Run C, selected through its name at row 1, is deleted; afterwards nothing is selected, so
    // Delete Setup is greyed.
    Button(dialog, 1047)->click();
    EXPECT_EQ(Listed(dialog), (Rows{"Run A", "Run B"}));
    EXPECT_FALSE(Button(dialog, 1047)->isEnabled());
    EXPECT_EQ(library.Stored(), (Rows{"Chamber", "  Scan|About Scan", "Bench",
                                      "  Run A|About Run A", "  Run B|About Run B"}));
}
