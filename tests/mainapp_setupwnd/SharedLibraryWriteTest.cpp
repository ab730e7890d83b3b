// The setup window over a resource library file that another program (a
// connection and a tree of its own on the same file) shares, as the user
// meets it through the main window: a write of the library that meets the
// other program's write lock past the engine's wait is told once and ends
// nothing, the pane keeping what was typed until the next write stores it;
// Check Device takes what the other program stored and writes nothing over
// it; another program's renaming that stores a device's correction rows
// anew meets a pane's unsaved note as a change of the device, told as such.

#include "devices/AutoDevice.h"
#include "devices/Device.h"
#include "mainapp/PromptContinueDlg.h"
#include "persist/DB.h"
#include "persist/Recordset.h"
#include "platform/MessageQueue.h"
#include "processes/askel/PromptProcess.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "testsupport/LibraryProgram.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RunEnds.h"
#include "testsupport/SetupRoadFixture.h"
#include "testsupport/StoredLibrary.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/DeviceView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* CABLES = "Equipment^Cables";
constexpr const char* CABLE = "Equipment^Cables^Untitled Cable";
constexpr const char* RECEIVERS = "Equipment^Receivers";
constexpr const char* RECEIVER = "Equipment^Receivers^ZR-Simulator";
constexpr unsigned int IDS_ERROR = 4825;
constexpr unsigned int IDS_CHANGED_ELSEWHERE = 11300;
constexpr unsigned int IDS_DELETED_ELSEWHERE = 11301;
constexpr const char* VERIFIED = "The device connection has been successfully verified.";

// The identifiers of the correction rows the file holds.
std::vector<std::int64_t> CorrectionRows(CDB& db)
{
    std::vector<std::int64_t> rows;
    CRecordset rs(&db);
    rs.Open(CRecordset::dbOpenDynaset, "SELECT \"OID\" FROM \"CFreqAmp\" ORDER BY \"OID\"");
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(rs.GetFieldValue(0).cyVal());
    return rows;
}
} // namespace

class SharedLibraryWriteTest : public SetupRoadFixture
{
protected:
    // The library's file, as the program opened it in its current folder.
    std::string File() { return m_app->m_pResourceDB->sGetDBName().str(); }

    // Equipment > Cables > New Cable, then the new cable clicked: its pane.
    CDeviceView* NewCableShown()
    {
        SetupItem(setup_road::EQUIPMENT);
        EXPECT_NE(Click(CABLES), nullptr);
        EXPECT_TRUE(bMenuCommand("New Cable"));
        EXPECT_NE(Click(CABLE), nullptr);
        return Pane<CDeviceView>();
    }
    QLineEdit* Serial()
    {
        return ui_test::pFindControl<QLineEdit>(Tree().pGetPropertyView(), 1101);
    }

    std::vector<unsigned int> Told() { return ui_test::Messages().GetIds(); }
    // A press and a release of the mouse on the node's item, as the user
    // clicks it; nothing more (a click the pane's write eats selects nothing).
    void PressOn(const char* path)
    {
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(Pair().pGetNodeFromPath(path, 0, 0), true);
        ASSERT_NE(item, nullptr);
        const QPoint at = Ctrl().visualItemRect(item).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent event(type, at, Ctrl().viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(Ctrl().viewport(), &event);
        }
    }
};

// The other program holds the library's write lock (a long write of its
// own) past the engine's wait while the user renames a signal path in the
// tree, then leaves the receiver's pane, where a model is typed, by a click
// on the tree, and gives a menu command with the pane shown: each is told
// once as a lock of another user, the program goes on, the user stays where
// they were (the path keeps its name, the pane its model), the file keeps
// what it held; once the other program has ended its write, the next click
// stores the model.
TEST_F(SharedLibraryWriteTest, AWriteThatMeetsAnotherProgramsLockIsToldOnceAndTheNextOneStores)
{
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    // The path is selected (a second click on it would start the tree's own
    // delayed edit of its name).
    const char* path = "Signal Paths^Untitled Signal Path";
    ASSERT_EQ(Ctrl().pGetSelectedNode(), Pair().pGetNodeFromPath(path, 0, 0));
    const auto toldOnceAsALock = [this]
    {
        ASSERT_EQ(Told(), std::vector<unsigned int>{IDS_ERROR});
        EXPECT_THAT(ui_test::Messages().GetTexts().front().str(), ::testing::HasSubstr("3218"));
    };
    {
        LibraryProgram other(File());
        other.db.BeginTrans();
        ui_test::ResetMessages();
        RenameSelected("Renamed");
        toldOnceAsALock();
        EXPECT_NE(Library().CTreeNode::pGetNodeFromPath(path, 0, 0), nullptr);
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(Pair().pGetNodeFromPath(path, 0, 0), true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), "Untitled Signal Path");
        other.db.Rollback();
    }

    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NE(Click(RECEIVER), nullptr);
    ASSERT_NE(Serial(), nullptr);
    Serial()->setText("Typed");
    LibraryProgram other(File());
    other.db.BeginTrans();
    const struct
    {
        const char* name;
        std::function<void()> act;
    } roads[] = {
        {"a click on the tree", [this] { PressOn(RECEIVERS); }},
        {"a menu command", [this] { Frame().OnCommand(CMainFrame::ID_SETUP_SUMMARY); }},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        ui_test::ResetMessages();
        road.act();
        toldOnceAsALock();
        EXPECT_EQ(Tree().pGetShownNode(), Library().CTreeNode::pGetNodeFromPath(RECEIVER, 0, 0));
        ASSERT_NE(Serial(), nullptr);
        EXPECT_EQ(Serial()->text(), "Typed");
    }
    other.db.Rollback();
    EXPECT_NE(LibraryProgram(File()).Stored<CDevice>(RECEIVER)->GetSerialNumber(), "Typed");

    ui_test::ResetMessages();
    Click(RECEIVERS);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(LibraryProgram(File()).Stored<CDevice>(RECEIVER)->GetSerialNumber(), "Typed");
}

// Both programs show the simulated receiver; the other stores its serial
// number and notes; Check Device in this program's pane, untouched, takes
// them in and writes nothing over them: the file keeps both, the user is
// told the check's result alone, and leaving the receiver says nothing.
TEST_F(SharedLibraryWriteTest, CheckDeviceTakesWhatAnotherProgramStoredAndWritesNothingOverIt)
{
    AddReceiver("ZR-Simulator");
    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NE(Click(RECEIVER), nullptr);
    auto* pane = Pane<CAutoDeviceView>();
    ASSERT_NE(pane, nullptr);
    {
        LibraryProgram other(File());
        auto* receiver = other.Stored<CAutoDevice>(RECEIVER);
        ASSERT_NE(receiver, nullptr);
        StoreInLibrary(*receiver,
                       [&]
                       {
                           receiver->SetSerialNumber("SN-R2");
                           receiver->SetNotes("calibrated by r2");
                       });
    }

    ui_test::ResetMessages();
    pane->OnCheckDevice();
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{VERIFIED});
    Click(CABLES);
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{VERIFIED});
    LibraryProgram reader(File());
    auto* stored = reader.Stored<CAutoDevice>(RECEIVER);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetSerialNumber(), "SN-R2");
    EXPECT_EQ(stored->GetNotes(), "calibrated by r2");
}

// A cable with its correction table (2.0 dB at 30 MHz) shown with a note
// typed and not written; the other program renames it, storing its
// correction rows anew (under new identifiers): the click on the Cables
// folder reads the cable again whole, tells the user once that the note was
// not kept, and shows the cable as stored, under its new name; the renaming
// and the table stay in the file.
TEST_F(SharedLibraryWriteTest, ARenamingThatStoresTheRowsAnewMeetsAPanesNoteAsAChange)
{
    ASSERT_NE(NewCableShown(), nullptr);
    auto* cable = dynamic_cast<CDevice*>(Library().CTreeNode::pGetNodeFromPath(CABLE, 0, 0));
    ASSERT_NE(cable, nullptr);
    StoreInLibrary(*cable,
                   [&] { cable->pGetAmpCorrection()->Insert(CFreqAmp(30e6, 2.0f, false)); });
    ASSERT_NE(Click(CABLES), nullptr);
    ASSERT_NE(Click(CABLE), nullptr);
    auto* notes = ui_test::pFindControl<QPlainTextEdit>(Tree().pGetPropertyView(), 1107);
    ASSERT_NE(notes, nullptr);
    notes->setPlainText("typed here");

    {
        LibraryProgram other(File());
        const std::vector<std::int64_t> rowsBefore = CorrectionRows(other.db);
        ASSERT_FALSE(rowsBefore.empty());
        auto* held = other.Stored<CDevice>(CABLE);
        ASSERT_NE(held, nullptr);
        CTreeNode* folder = other.Node(CABLES);
        ASSERT_TRUE(folder->bWrite(
            [&]
            {
                // As its pane writes the grid back: the table's points
                // made anew.
                ASSERT_TRUE(folder->bSetSubNodeName(held, "CabR2b"));
                held->pGetAmpCorrection()->Delete(30e6);
                held->pGetAmpCorrection()->Insert(CFreqAmp(30e6, 2.0f, false));
                held->Save(nullptr, true, false);
            }));
        const std::vector<std::int64_t> rowsAfter = CorrectionRows(other.db);
        ASSERT_FALSE(rowsAfter.empty());
        ASSERT_NE(rowsAfter, rowsBefore) << "the rows were not stored anew";
    }

    ui_test::ResetMessages();
    PressOn(CABLES);
    EXPECT_EQ(Told(), std::vector<unsigned int>{IDS_CHANGED_ELSEWHERE});
    const char* renamed = "Equipment^Cables^CabR2b";
    CTreeNode* shown = Library().CTreeNode::pGetNodeFromPath(renamed, 0, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Tree().pGetShownNode(), shown) << "the user stays on the cable to see it";
    notes = ui_test::pFindControl<QPlainTextEdit>(Tree().pGetPropertyView(), 1107);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->toPlainText(), "");
    LibraryProgram reader(File());
    auto* stored = reader.Stored<CDevice>(renamed);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetNotes(), "");
    EXPECT_FLOAT_EQ(stored->fGetCorrectionAtFreq(30e6, AMP_DB), 2.0f);
}

// While a run of this program's test waits at its prompt, the other program
// adds a cable, then the user makes a new cable with the Cables folder's
// New in the tree (the equipment shown before the run): the file keeps
// both, and the tree shows both. A cable's pane, which the run does not
// read, takes the user's edits as at any other time, another program's
// change of it included.
TEST_F(SharedLibraryWriteTest, DuringARunAnotherProgramsCableAndANewCableHereAreBothKept)
{
    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NE(Click(CABLES), nullptr);
    auto* prompt = new CPromptProcess;
    prompt->SetName("Prompt");
    prompt->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
    prompt->SetMessage("Turn the antenna");
    Test().pGetSequence()->AddSubNode(prompt);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
    const auto queue = CMessageQueue::Current();
    ASSERT_TRUE(bEventually(
        [&]
        {
            queue->DeliverPending();
            return Frame().m_pPromptDlg && Frame().m_pPromptDlg->isVisible();
        },
        std::chrono::seconds(60)));
    {
        LibraryProgram other(File());
        auto cable = std::make_unique<CDevice>();
        cable->SetName("OtherProgramsCable");
        cable->SetViewRTClass(VIEW_CLASS(CDeviceView));
        ASSERT_TRUE(other.Node(CABLES)->AddSubNode(cable.get()));
        cable.release();
    }

    ui_test::ResetMessages();
    ASSERT_NE(Click(CABLES), nullptr);
    ASSERT_TRUE(bMenuCommand("New Cable"));
    EXPECT_TRUE(Told().empty());
    const std::vector<std::string> both = {"OtherProgramsCable", "Untitled Cable"};
    EXPECT_THAT(StoredFolderNames(File(), CABLES), ::testing::UnorderedElementsAreArray(both));
    std::vector<std::string> shown;
    CTreeNode* cables = Pair().pGetNodeFromPath(CABLES, 0, 0);
    NODEPOS pos;
    for (CTreeNode* node = cables->pGetFirstSubNode(pos); node; node = cables->pGetNextSubNode(pos))
        shown.push_back(node->sGetName().str());
    EXPECT_THAT(shown, ::testing::UnorderedElementsAreArray(both));

    // The other program writes the cable's notes while its pane here shows
    // it; the serial number typed here then meets that change: told, the
    // pane shows the cable as stored; typed again, it is stored beside the
    // notes.
    const char* other = "Equipment^Cables^OtherProgramsCable";
    ASSERT_NE(Click(other), nullptr);
    {
        LibraryProgram program(File());
        auto* cable = program.Stored<CDevice>(other);
        ASSERT_NE(cable, nullptr);
        StoreInLibrary(*cable, [&] { cable->SetNotes("noted by the other program"); });
    }
    ASSERT_NE(Serial(), nullptr);
    Serial()->setText("SN-1");
    ui_test::ResetMessages();
    PressOn(CABLES);
    EXPECT_EQ(Told(), std::vector<unsigned int>{IDS_CHANGED_ELSEWHERE});
    ASSERT_NE(Serial(), nullptr);
    EXPECT_EQ(Serial()->text(), "");
    Serial()->setText("SN-1");
    ui_test::ResetMessages();
    ASSERT_NE(Click(CABLES), nullptr);
    EXPECT_TRUE(Told().empty());
    {
        LibraryProgram reader(File());
        auto* stored = reader.Stored<CDevice>(other);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetNotes(), "noted by the other program");
        EXPECT_EQ(stored->GetSerialNumber(), "SN-1");
    }

    ui_test::pFindControl<QPushButton>(Frame().m_pPromptDlg, 1005)->click();
    EXPECT_TRUE(run_ends::bRunEnds(Frame(), Test()));
}

// A cable's pane with a serial number typed while the other program deletes
// the cable: leaving it by a click on the tree writes nothing, brings the
// cable back nowhere, and tells once that the edits were not kept.
TEST_F(SharedLibraryWriteTest, EditsOfADeviceAnotherProgramDeletedAreToldNotWritten)
{
    ASSERT_NE(NewCableShown(), nullptr);
    ASSERT_NE(Serial(), nullptr);
    Serial()->setText("SN-9");
    {
        LibraryProgram other(File());
        CTreeNode* cable = other.Node(CABLE);
        ASSERT_NE(cable, nullptr);
        ASSERT_TRUE(other.Node(CABLES)->RemoveSubNode(cable));
        delete cable;
    }

    ui_test::ResetMessages();
    PressOn(CABLES);
    EXPECT_EQ(Told(), std::vector<unsigned int>{IDS_DELETED_ELSEWHERE});
    EXPECT_THAT(ui_test::Messages().GetTexts().front().str(),
                ::testing::HasSubstr("Untitled Cable"));
    EXPECT_TRUE(StoredFolderNames(File(), CABLES).empty());
    EXPECT_EQ(Pair().pGetNodeFromPath(CABLE, 0, 0), nullptr);
    ui_test::ResetMessages();
    Click(CABLES);
    EXPECT_TRUE(Told().empty()) << "told once";
}

// A cable with its correction table shown; the other program writes its
// notes; here the table is only scrolled with the wheel, moved through with
// an arrow key and a cell clicked: no value changed, so leaving the cable
// tells nothing, writes nothing over the notes, and the click moves on.
TEST_F(SharedLibraryWriteTest, AWheelAnArrowKeyAndAClickAreNoEdit)
{
    ASSERT_NE(NewCableShown(), nullptr);
    auto* cable = dynamic_cast<CDevice*>(Library().CTreeNode::pGetNodeFromPath(CABLE, 0, 0));
    ASSERT_NE(cable, nullptr);
    StoreInLibrary(*cable,
                   [&]
                   {
                       for (double mhz : {30.0, 100.0, 300.0, 1000.0})
                           cable->pGetAmpCorrection()->Insert(CFreqAmp(mhz * 1e6, 1.5f, false));
                   });
    ASSERT_NE(Click(CABLES), nullptr);
    ASSERT_NE(Click(CABLE), nullptr);
    auto* pane = Pane<CDeviceView>();
    ASSERT_NE(pane, nullptr);
    {
        LibraryProgram other(File());
        auto* held = other.Stored<CDevice>(CABLE);
        ASSERT_NE(held, nullptr);
        StoreInLibrary(*held, [&] { held->SetNotes("noted by the other program"); });
    }

    QTableView& grid = pane->GetGrid();
    const QPoint cell = grid.visualRect(grid.model()->index(1, 1)).center();
    QWheelEvent wheel(cell, grid.viewport()->mapToGlobal(cell), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::keyClick(&grid, Qt::Key_Down);
    ui_test::ResetMessages();
    PressOn(CABLES);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(Tree().pGetShownNode(), Library().CTreeNode::pGetNodeFromPath(CABLES, 0, 0));
    LibraryProgram reader(File());
    auto* stored = reader.Stored<CDevice>(CABLE);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetNotes(), "noted by the other program");
}
