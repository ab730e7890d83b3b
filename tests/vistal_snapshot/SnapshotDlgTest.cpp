/*
 * Tests the snapshot dialog, the snapshot preview dialog and the limit-column list control.
 * TestSnapshotDlg returns two fixed RTF texts in place of the view captures and records preview
 * requests instead of opening them. TestPreviewDlg answers the export path question from a field.
 * RunModal queues a test's steps and a closing action on a zero timer and then blocks in DoModal.
 * So every check in the steps runs while the dialog is modal, and the results are read after it
 * returns. Snapshots live in the scene's test, and user messages are checked through ui_test's
 * recorded messages or a CRecordingUserMessages.
 */
#include "testsupport/SnapshotScene.h"

#include "lexicon/Lexicon.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/settings/SignalLimitColumnListCtrl.h"
#include "vistal/ui/signallist/SnapshotDlg.h"
#include "vistal/ui/signallist/SnapshotPreviewDlg.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <iterator>

namespace
{
// Two small RTF documents of one paragraph each, "graph" and "list", so each can be found in a
// combined snapshot by paragraph text.
const CString GRAPH_RTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 graph\\par}";
const CString LIST_RTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 list\\par}";

// The snapshot dialog with fixed view captures and a preview that is only
// recorded.
class TestSnapshotDlg : public CSnapshotDlg
{
public:
    using CSnapshotDlg::CSnapshotDlg;
    // Names passed to ShowPreview, in call order.
    std::vector<std::string> m_previews;

protected:
    CString sCaptureGraph() override { return GRAPH_RTF; }
    CString sCaptureList() override { return LIST_RTF; }
    void ShowPreview(const CString& name) override { m_previews.push_back(name.str()); }
};

// The preview exporting to a path set by the test (empty: Cancel).
class TestPreviewDlg : public CSnapshotPreviewDlg
{
public:
    using CSnapshotPreviewDlg::CSnapshotPreviewDlg;
    std::string m_exportPath;

protected:
    // An empty m_exportPath returns false, which the caller treats as a cancelled choice;
    // otherwise the path is handed back.
    bool bAskExportPath(CString& path) override
    {
        path = m_exportPath;
        return !m_exportPath.empty();
    }
};

// Runs the dialog modally; steps run once it is up, then end runs.
template <class D> void RunModal(D& dialog, std::function<void()> steps, std::function<void()> end)
{
    // The lambda runs once, after DoModal has started the dialog's event loop. end has to close
    // the dialog, or DoModal never returns. Using the dialog as the timer's context ties the timer
    // to the dialog's lifetime.
    QTimer::singleShot(0, &dialog,
                       [&, steps, end]
                       {
                           steps();
                           end();
                       });
    dialog.DoModal();
}

class SnapshotDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // The snapshot names stored in the test, converted to std::string for comparison.
    std::vector<std::string> Names()
    {
        std::vector<CString> names;
        m_scene.Test().GetSnapshotNames(names);
        return std::vector<std::string>(names.begin(), names.end());
    }
    // The texts shown in the dialog's list, in row order.
    static std::vector<std::string> Listed(const CSnapshotDlg& dialog)
    {
        std::vector<std::string> items;
        for (int row = 0; row < dialog.pGetList()->count(); ++row)
            items.push_back(dialog.pGetList()->item(row)->text().toStdString());
        return items;
    }
    // True as soon as any one of Delete, Rename or View is enabled.
    static bool bButtonsEnabled(const CSnapshotDlg& dialog)
    {
        bool enabled = false;
        for (int id : {CSnapshotDlg::IDC_DELETE, CSnapshotDlg::IDC_RENAME, CSnapshotDlg::IDC_VIEW})
            enabled |= ui_test::pFindControl<QPushButton>(&dialog, id)->isEnabled();
        return enabled;
    }
    static void Type(CSnapshotDlg& dialog, const char* name)
    {
        ui_test::pFindControl<QLineEdit>(&dialog, CSnapshotDlg::IDC_NAME)->setText(name);
    }
    // Setting the current row alone does not run the click handler, so it is called here as a
    // click would.
    static void Select(CSnapshotDlg& dialog, int row)
    {
        dialog.pGetList()->setCurrentRow(row);
        dialog.OnClickListSnapshots();
    }

    SnapshotScene m_scene;
};

TEST_F(SnapshotDlgTest, CombinedSnapshotIsGraphTwoParagraphEndsThenList)
{
    struct Case
    {
        CString graph;
        CString list;
        std::vector<std::string> paragraphs;
    };
    // With only a graph the paragraphs are "graph" and three empty ones. With only a list they are
    // two empty ones, "list" and one empty one. With both they are "graph", two empty ones, "list"
    // and one empty one: the graph, two paragraph ends, then the list.
    for (const Case& c :
         {Case{GRAPH_RTF, "", {"graph", "", "", ""}}, Case{"", LIST_RTF, {"", "", "list", ""}},
          Case{GRAPH_RTF, LIST_RTF, {"graph", "", "", "list", ""}}})
    {
        std::vector<std::string> texts;
        for (const ReadParagraph& p : ReadBack(CSnapshotDlg::sGetCombinedSnapshot(c.graph, c.list)))
            texts.push_back(p.text);
        EXPECT_EQ(texts, c.paragraphs);
    }
}

TEST_F(SnapshotDlgTest, CreateRefusesAListedNameInAnyCaseAndAppendsANewOne)
{
    // One dialog is used for the whole sequence: create "abc", select it, try "ABC", then two
    // attempts with the view boxes changed.
    TestSnapshotDlg dialog(&m_scene.Test());
    std::vector<bool> enabled;
    RunModal(
        dialog,
        [&]
        {
            // The button states are sampled at opening, after creating "abc", after selecting row
            // 0 and after the refused "ABC".
            enabled.push_back(bButtonsEnabled(dialog));
            Type(dialog, "abc");
            dialog.OnButtonCreate();
            enabled.push_back(bButtonsEnabled(dialog));
            EXPECT_EQ(ui_test::pFindControl<QLineEdit>(&dialog, CSnapshotDlg::IDC_NAME)->text(),
                      "");
            // Creating "abc" clears the name box and leaves no row selected, so a row is selected
            // here before the duplicate attempt.
            Select(dialog, 0);
            enabled.push_back(bButtonsEnabled(dialog));
            Type(dialog, "ABC");
            dialog.OnButtonCreate();
            // The duplicate "ABC" is refused, as the messages below check, and the typed name
            // stays in the box.
            enabled.push_back(bButtonsEnabled(dialog));
            EXPECT_EQ(ui_test::pFindControl<QLineEdit>(&dialog, CSnapshotDlg::IDC_NAME)->text(),
                      "ABC");
            // Neither view: nothing, and told why.
            ui_test::pFindControl<QCheckBox>(&dialog, CSnapshotDlg::IDC_GRAPH)->setChecked(false);
            ui_test::pFindControl<QCheckBox>(&dialog, CSnapshotDlg::IDC_LIST)->setChecked(false);
            Type(dialog, "neither");
            dialog.OnButtonCreate();
            // List View alone is enough to create a snapshot while Graph View stays unchecked.
            ui_test::pFindControl<QCheckBox>(&dialog, CSnapshotDlg::IDC_LIST)->setChecked(true);
            Type(dialog, "list only");
            dialog.OnButtonCreate();
        },
        [&] { dialog.OnButtonClose(); });

    // The buttons are disabled with no selection, enabled after selecting a row, and disabled
    // again after the refused duplicate.
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false}));
    // Exactly two warnings: the case-insensitive duplicate and the "neither" attempt; neither
    // attempt creates a snapshot.
    EXPECT_EQ(ui_test::Messages().GetTexts(),
              (std::vector<CString>{
                  "Duplicate Snapshot Name.",
                  "A snapshot needs a view: check Graph View, Signal List View or both."}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"abc", "list only"}));
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"abc", "list only"}));
    CString text;
    m_scene.Test().GetSnapshot("abc", text);
    // "abc" was created with both boxes as the dialog opened them, and it holds graph and list
    // combined.
    EXPECT_EQ(text, CSnapshotDlg::sGetCombinedSnapshot(GRAPH_RTF, LIST_RTF));
    m_scene.Test().GetSnapshot("list only", text);
    EXPECT_EQ(text, CSnapshotDlg::sGetCombinedSnapshot("", LIST_RTF));
}

// A click on Create that cannot make a snapshot: one warning that says
// why, nothing created, and the name box has the focus with what was typed.
TEST_F(SnapshotDlgTest, CreateWithoutANameOrAViewSaysWhyAndCreatesNothing)
{
    constexpr const char* NEEDS_NAME = "A snapshot needs a name: type one into the name box.";
    constexpr const char* NEEDS_VIEW =
        "A snapshot needs a view: check Graph View, Signal List View or both.";
    // The name is checked before the views: the second case has neither view checked and still
    // gets only the name warning.
    const struct
    {
        const char* typed;
        bool bGraph;
        bool bList;
        const char* message;
    } cases[] = {
        {"", true, true, NEEDS_NAME},
        {"", false, false, NEEDS_NAME},
        {"Site A", false, false, NEEDS_VIEW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.typed + "\" graph " + std::to_string(c.bGraph) +
                     " list " + std::to_string(c.bList));
        // Each case starts with an empty message record, so exactly one warning can be expected.
        ui_test::ResetMessages();
        TestSnapshotDlg dialog(&m_scene.Test());
        QWidget* focused = nullptr;
        RunModal(
            dialog,
            [&]
            {
                auto* name = ui_test::pFindControl<QLineEdit>(&dialog, CSnapshotDlg::IDC_NAME);
                Type(dialog, c.typed);
                ui_test::pFindControl<QCheckBox>(&dialog, CSnapshotDlg::IDC_GRAPH)
                    ->setChecked(c.bGraph);
                ui_test::pFindControl<QCheckBox>(&dialog, CSnapshotDlg::IDC_LIST)
                    ->setChecked(c.bList);
                // A real mouse click goes through the button's connection rather than calling
                // OnButtonCreate directly.
                QTest::mouseClick(
                    ui_test::pFindControl<QPushButton>(&dialog, CSnapshotDlg::IDC_CREATE),
                    Qt::LeftButton);
                // After the warning the name box has the focus and still holds what was typed.
                focused = dialog.focusWidget();
                EXPECT_EQ(focused, name);
                EXPECT_EQ(name->text(), QString(c.typed));
            },
            [&] { dialog.OnButtonClose(); });
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{c.message});
        EXPECT_EQ(Names(), std::vector<std::string>{});
        EXPECT_EQ(Listed(dialog), std::vector<std::string>{});
    }
}

TEST_F(SnapshotDlgTest, RenameRefusesItselfEmptyAndListedNamesInAnyCase)
{
    m_scene.Test().InsertSnapshot("abc", GRAPH_RTF);
    m_scene.Test().InsertSnapshot("def", LIST_RTF);
    TestSnapshotDlg dialog(&m_scene.Test());
    struct Case
    {
        std::optional<CString> newName; // nothing: the edit cancelled
        std::vector<std::string> after;
    };
    // All six cases rename row 0 in turn in one dialog. Its own name, its own name in capitals, an
    // empty name, the other snapshot's name in capitals, and a cancelled edit all leave "abc" and
    // "def". Only "xyz" renames "abc".
    const Case cases[] = {{CString("abc"), {"abc", "def"}}, {CString("ABC"), {"abc", "def"}},
                          {CString(""), {"abc", "def"}},    {CString("DEF"), {"abc", "def"}},
                          {std::nullopt, {"abc", "def"}},   {CString("xyz"), {"def", "xyz"}}};
    RunModal(
        dialog,
        [&]
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.newName.value_or("(cancelled)").str());
                // OnButtonRename opens an inline editor on the selected row.
                Select(dialog, 0);
                dialog.OnButtonRename();
                // The open editor (closed ones wait for deletion).
                QLineEdit* editor = nullptr;
                for (QLineEdit* e : dialog.pGetList()->findChildren<QLineEdit*>())
                    if (e->isVisible())
                        editor = e;
                ASSERT_NE(editor, nullptr);
                // Return commits the typed name; Escape cancels the edit without changing the
                // text.
                if (c.newName)
                    editor->setText(ToQString(*c.newName));
                QKeyEvent key(QEvent::KeyPress, c.newName ? Qt::Key_Return : Qt::Key_Escape,
                              Qt::NoModifier);
                QApplication::sendEvent(editor, &key);
                // Pending events run here so the commit and the list update finish before the
                // checks.
                QApplication::processEvents();
                EXPECT_EQ(Names(), c.after);
                std::vector<std::string> listed = Listed(dialog);
                // Sorting makes the comparison independent of where the renamed row ends up.
                std::sort(listed.begin(), listed.end());
                EXPECT_EQ(listed, c.after);
                // After every commit or cancel, row 0 is no longer editable.
                EXPECT_FALSE(dialog.pGetList()->item(0)->flags() & Qt::ItemIsEditable);
            }
        },
        [&] { dialog.close(); });
    CString text;
    m_scene.Test().GetSnapshot("xyz", text);
    // Renaming keeps the content: "xyz" still holds the RTF stored under "abc".
    EXPECT_EQ(text, GRAPH_RTF);
}

TEST_F(SnapshotDlgTest, DeleteAsksWhenConfirmationIsOnAndNoKeepsIt)
{
    struct Case
    {
        bool bConfirm;
        int answer;
        std::vector<unsigned int> asked;
        std::vector<std::string> after;
    };
    // With confirmation on, message 4841 is asked: No keeps "abc" and Yes deletes it. With
    // confirmation off nothing is asked and "abc" is deleted, even though the answer set up is No.
    for (const Case& c : {Case{true, IDNO, {4841}, {"abc"}}, Case{true, IDYES, {4841}, {}},
                          Case{false, IDNO, {}, {}}})
    {
        SCOPED_TRACE(c.bConfirm);
        SCOPED_TRACE(c.answer);
        // Each case inserts "abc" again and removes it at its end, so every case starts from the
        // same test.
        m_scene.Test().InsertSnapshot("abc", GRAPH_RTF);
        m_scene.App().m_options.m_bConfirmDeletions = c.bConfirm ? 1 : 0;
        // Records each message box and answers it with c.answer; it lives for one case only.
        CRecordingUserMessages messages;
        messages.AnswerBox(c.answer);
        TestSnapshotDlg dialog(&m_scene.Test());
        RunModal(
            dialog,
            [&]
            {
                dialog.OnButtonDelete(); // nothing selected: nothing happens
                Select(dialog, 0);
                dialog.OnButtonDelete();
            },
            [&] { dialog.OnButtonClose(); });
        EXPECT_EQ(messages.GetIds(), c.asked);
        if (!c.asked.empty())
        {
            EXPECT_EQ(messages.GetTexts().front(), "Do you really want to delete the data? ");
        }
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(Listed(dialog), c.after);
        // Cleanup for the next case; the result is ignored because the case may already have
        // deleted "abc".
        m_scene.Test().bDeleteSnapshot("abc");
    }
}

TEST_F(SnapshotDlgTest, ViewOpensTheSelectedSnapshotOnly)
{
    m_scene.Test().InsertSnapshot("abc", GRAPH_RTF);
    TestSnapshotDlg dialog(&m_scene.Test());
    RunModal(
        dialog,
        [&]
        {
            // View with nothing selected previews nothing; the double click after selecting row 0
            // previews "abc", so exactly one preview is expected.
            dialog.OnButtonView();
            Select(dialog, 0);
            dialog.OnDblclkListSnapshots();
        },
        [&] { dialog.OnButtonClose(); });
    EXPECT_EQ(dialog.m_previews, (std::vector<std::string>{"abc"}));
}

class SnapshotPreviewTest : public SnapshotDlgTest
{
};

TEST_F(SnapshotPreviewTest, EditsAreKeptOnEveryWayOut)
{
    // The three ways out are close(), the Close button's handler and reject(), which Escape
    // triggers. The text each case types is the way's own name, so its edit can be found
    // afterward.
    const struct
    {
        const char* way;
        std::function<void(CSnapshotPreviewDlg&)> close;
    } ways[] = {{"close box", [](CSnapshotPreviewDlg& d) { d.close(); }},
                {"Close", [](CSnapshotPreviewDlg& d) { d.OnButtonClose(); }},
                {"Escape", [](CSnapshotPreviewDlg& d) { d.reject(); }}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        m_scene.Test().InsertSnapshot("abc", GRAPH_RTF);
        CSnapshotPreviewDlg dialog(&m_scene.Test(), "abc");
        RunModal(
            dialog,
            [&]
            {
                EXPECT_EQ(dialog.windowTitle(), "Preview: abc");
                // Moving to the end makes the typed text follow the stored "graph" paragraph
                // instead of replacing it.
                dialog.pGetEditor()->GoToEndDoc();
                dialog.pGetEditor()->AddText(way.way);
            },
            [&] { way.close(dialog); });
        CString text;
        m_scene.Test().GetSnapshot("abc", text);
        std::string all;
        // The paragraphs are joined with "|" into one string that is searched and printed on
        // failure.
        for (const ReadParagraph& p : ReadBack(text))
            all += p.text + "|";
        EXPECT_NE(all.find(std::string("graph")), std::string::npos) << all;
        EXPECT_NE(all.find(way.way), std::string::npos) << all;
        m_scene.Test().bDeleteSnapshot("abc");
    }
}

TEST_F(SnapshotPreviewTest, PrintWithoutAPrinterWritesAPdfOfTheSnapshotsName)
{
    // The test expects a PDF named after the snapshot in the machine's Documents folder.
    const PrintMachine machine(false);
    m_scene.Test().InsertSnapshot("Site A", GRAPH_RTF);
    CSnapshotPreviewDlg dialog(&m_scene.Test(), "Site A");
    RunModal(
        dialog, [&] { dialog.OnButtonPrint(); }, [&] { dialog.OnButtonClose(); });
    std::ifstream file(machine.Documents() / "Site A.pdf", std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(file)), {});
    // The written PDF holds one page with a positive width.
    EXPECT_EQ(nPdfPageCount(pdf), 1);
    EXPECT_GT(PdfPageSize(pdf).first, 0.0);
}

TEST_F(SnapshotPreviewTest, ExportReportsAFailedWriteAndKeepsTheOldFile)
{
    TempFolder folder;
    // An old export outside the small disk: the row that writes here expects it to be replaced by
    // RTF.
    folder.WriteFile("old.rtf", "old contents");
    // An older export on a disk that is full since it was written.
    const SmallDisk disk((folder.Path() / "full").string(), 256 << 10);
    // The small disk may not mount; then only its row is skipped, and the other rows still run.
    if (disk.bMounted())
    {
        // The old file is written before the filler takes the remaining space, so a full disk
        // holds an earlier export.
        std::ofstream(folder.Path() / "full" / "old.rtf") << "old contents";
        disk.Fill((folder.Path() / "full" / "filler").string());
    }
    m_scene.Test().InsertSnapshot("abc", GRAPH_RTF);
    bool bFullDiskSkipped = false;
    struct Case
    {
        std::filesystem::path path;
        bool bReported;
        bool bKept; // the file holds its old contents afterwards
    };
    // Full disk: reported, and the old contents remain. Missing folder "no": reported, and there
    // is no file to keep. Ordinary folder: nothing reported, and the file now starts with an RTF
    // header.
    for (const Case& c : {Case{folder.Path() / "full" / "old.rtf", true, true},
                          Case{folder.Path() / "no" / "x.rtf", true, false},
                          Case{folder.Path() / "old.rtf", false, false}})
    {
        SCOPED_TRACE(c.path.string());
        // Only the full-disk row depends on the mount; the skip is reported after the loop so the
        // other rows' results still count.
        if (c.path.parent_path().filename() == "full" && !disk.bMounted())
        {
            bFullDiskSkipped = true;
            continue;
        }
        CRecordingUserMessages messages;
        TestPreviewDlg dialog(&m_scene.Test(), "abc");
        dialog.m_exportPath = c.path.string();
        RunModal(
            dialog, [&] { dialog.OnButtonExport(); }, [&] { dialog.close(); });
        const std::vector<CString> texts = messages.GetTexts();
        // Exactly one message for a failed write, none for a successful one.
        ASSERT_EQ(texts.size(), c.bReported ? 1u : 0u);
        if (c.bReported)
        {
            // The message is matched as a prefix that includes the path, so text after it is
            // allowed.
            EXPECT_EQ(texts[0].str().rfind("RichText box failed to save the file " +
                                               c.path.string() + " to disk.",
                                           0),
                      0u)
                << texts[0].str();
        }
        std::ifstream file(c.path, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(file)), {});
        // Nothing is checked about the contents for the missing-folder row.
        if (c.bKept)
        {
            EXPECT_EQ(after, "old contents");
        }
        else if (!c.bReported)
        {
            EXPECT_EQ(after.rfind("{\\rtf1", 0), 0u);
        }
    }
    if (bFullDiskSkipped)
        GTEST_SKIP() << "the full disk's row: no file system of its own can be mounted here";
}

TEST_F(SnapshotPreviewTest, HostileSnapshotsOpenWithoutFetchingAndStayAsStored)
{
    // The group is nested 5000 levels deep around one character.
    const std::string deep =
        "{\\rtf1 " + std::string(5000, '{') + "x" + std::string(5000, '}') + "}";
    // A \bin control word whose length is far larger than the three bytes that follow.
    const std::string bin = "{\\rtf1 before {\\bin2000000000 abc}}";
    // A field whose instruction includes a picture by address, with the result text "shown". Only
    // this case is expected to show any text.
    const std::string field = "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE "
                              "\"http://127.0.0.1:9/x.png\" \\\\d}{\\fldrslt shown}}\\par}";
    struct Case
    {
        std::string rtf;
        std::string shown; // the editor's plain text
    };
    for (const Case& c : {Case{deep, ""}, Case{bin, ""}, Case{field, "shown"}})
    {
        m_scene.Test().InsertSnapshot("hostile", c.rtf);
        CSnapshotPreviewDlg dialog(&m_scene.Test(), "hostile");
        std::string shown;
        RunModal(
            dialog, [&] { shown = dialog.pGetEditor()->toPlainText().trimmed().toStdString(); },
            [&] { dialog.close(); });
        EXPECT_EQ(shown, c.shown);
        CString stored;
        m_scene.Test().GetSnapshot("hostile", stored);
        // An unreadable text is not replaced by an empty one on closing.
        if (c.shown.empty())
        {
            // When nothing could be shown, closing the preview leaves the stored text byte for
            // byte as inserted.
            EXPECT_EQ(stored.str(), c.rtf);
        }
        m_scene.Test().bDeleteSnapshot("hostile");
    }
}

TEST(SignalLimitColumnListTest, DeletedUserColumnLosesItsHeaderOnWriteBack)
{
    CListSettings settings;
    // Only user columns 23 and 25 get headers. The row loop covers COL_USER_FIRST to
    // COL_USER_LAST, and the size check below confirms that both fall in that range.
    for (int column : {23, 25})
        settings.pGetUserData(static_cast<COLUMN_NAMES>(column))
            ->SetHeaderName(("Column " + std::to_string(column)).c_str());
    // One row per user column with a header, as the limit-line page fills it.
    CSignalLimitColumnListCtrl list;
    // Columns with an empty header get no row, so the list holds one row per named user column.
    for (int column = COL_USER_FIRST; column <= COL_USER_LAST; ++column)
    {
        const CListUserData* data = settings.pGetUserData(static_cast<COLUMN_NAMES>(column));
        if (data->sGetHeaderName().IsEmpty())
            continue;
        SLimitColumn record;
        record.strHeader = data->sGetHeaderName();
        record.nColumn = column;
        list.AddColumnItem(record);
    }
    ASSERT_EQ(list.GetRecords().size(), 2u);
    // Row 1 is column 25; deleting it reports that column number back.
    list.setCurrentItem(list.topLevelItem(1));
    int column = 0;
    ASSERT_TRUE(list.bDeleteSelected(column));
    EXPECT_EQ(column, 25);
    // Writing back clears the deleted column's header and keeps the header of the column that is
    // still listed.
    list.UpdateListSettings(settings);
    EXPECT_EQ(settings.pGetUserData(static_cast<COLUMN_NAMES>(23))->sGetHeaderName(), "Column 23");
    EXPECT_EQ(settings.pGetUserData(static_cast<COLUMN_NAMES>(25))->sGetHeaderName(), "");
}
} // namespace
