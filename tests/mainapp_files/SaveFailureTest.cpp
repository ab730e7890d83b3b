// A Save that does not go through, on a test as a lab holds it (traces, a
// limit line and a signal path with its receiver, all from the library):
// whatever kept it from the file (another program's read that the user stops
// waiting for, or whose wait dialog is closed as a closing signal closes it,
// another program's header write during that wait, another program's write,
// an immutable file or folder, a folder marked append-only, or marked
// immutable or made read-only while the save waits for a reader, a full
// disk, a disk that fails to sync), and for Save As as for a Save in place
// and the save before closing, the program goes on, the user is told once
// (after the wait dialog and the "Saving..." are gone), the test stays
// modified with everything it holds (and shows nothing else while it waits),
// the file keeps its last save with nothing left beside it, and the next
// Save writes it, in place and without a question, with every object the
// test holds, also the first ones of their kind.

#include "FilesFixture.h"
#include "SyncFailure.h"
#include "TestFileSupport.h"

#include "devices/EMIReceiver.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "mainapp/MainAppTexts.h"
#include "ordovan/Band.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/OrdinaryUser.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/StoredTest.h"
#include "toolwell/UserMessages.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_files
{
namespace fs = std::filesystem;

namespace
{
// The nodes below node, one line each with its depth, and whether a link
// holds an embedded copy: what the test holds as a whole.
void Outline(CTreeNode& node, int depth, std::string& out)
{
    NODEPOS pos;
    for (CTreeNode* sub = node.pGetFirstSubNode(pos); sub; sub = node.pGetNextSubNode(pos))
    {
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + sub->sGetNameAndNumber().str();
        if (auto* link = dynamic_cast<CProxyNode*>(sub); link && link->pGetEmbeddedResource())
            out += " (embedded)";
        out += "\n";
        Outline(*sub, depth + 1, out);
    }
}

std::string Outline(CTreeNode& test)
{
    std::string out;
    Outline(test, 0, out);
    return out;
}

// The file at path, as the file system knows it: a save in place keeps it,
// a whole write puts another file there.
ino_t InodeOf(const std::string& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// The save's wait dialog, when it is shown.
QProgressDialog* pReaderWait()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* wait = qobject_cast<QProgressDialog*>(w);
            wait && wait->objectName() == "ReaderWait" && wait->isVisible())
            return wait;
    return nullptr;
}

} // namespace

class SaveFailureTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        GiveLabResources();
        ShowLimitLineWithMargin();
        AddTrace(Test(), "Sweep");
        m_messages.OnShown(
            [this]
            {
                m_seen.push_back(Seen{pReaderWait() != nullptr,
                                      Frame().statusBar()->currentMessage().toStdString()});
            });
    }
    void TearDown() override
    {
        m_messages.OnShown(nullptr);
        CommandsFixture::TearDown();
    }

    // The library's limit line and receiver, and its signal path with that
    // receiver, which the test takes as the library gives them.
    void GiveLabResources()
    {
        CMeasurementResources& library = *m_app.m_pResources;
        auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                    FREQ_MHZ, AMP_DBM, 6);
        line->SetType(360); // a limit line, as the library's are
        line->Insert(CSegment(30, -50.0f, 1000, -50.0f));
        library.pGetSubNode("Limit Lines", 0, 0)->AddSubNode(line);
        auto* receiver = new CEMIReceiver;
        receiver->SetName("Rx");
        library.pGetNodeFromPath(library.sGetName() + "^Equipment^Receivers", 0, 0)
            ->AddSubNode(receiver);
        auto* path = new CSignalPath;
        path->SetName("Path 1");
        path->SetType(368);
        auto* link = new CProxyNode;
        link->SetResourceNode(receiver, receiver->sGetPathFromRoot());
        path->CFolder::AddSubNode(link);
        library.pGetSubNode("Signal Paths", 0, 0)->AddSubNode(path);
        Test().AddResource(path);
        Test().SetActivePath("Path 1", false);
        ASSERT_NE(Test().pGetLimitLines()->pGetSubNode("Class B", 0, 0), nullptr);
        ASSERT_NE(const_cast<CTreeNode*>(Test().pGetPaths())->pGetSubNode("Path 1", 0, 0), nullptr);
    }

    // The graph shows the limit line with its margin, as the main window
    // keeps it while it hears the test's tree: a save writes the margin with
    // the test's graph settings.
    void ShowLimitLineWithMargin()
    {
        CGraphSettings settings;
        Graph().GetGraphSettings(settings);
        settings.m_LimitLines.clear();
        settings.m_LimitLines.push_back("Class B");
        settings.SetMargin("Class B", 6);
        Graph().SetGraphSettings(settings);
        CGraphSettings shown;
        Graph().GetGraphSettings(shown);
        ASSERT_EQ(shown.nGetMargin("Class B"), 6);
        ASSERT_EQ(shown.m_LimitLines.size(), 1u);
    }

    void Save(bool bExpected = true) { ASSERT_EQ(m_files->SaveTestFile(false), bExpected); }
    // What the test's tree shows while a save waits for another program's
    // read, noted each time a test looks.
    void WatchTheTreeDuringTheWait()
    {
        if (pReaderWait())
            m_outlineDuringWait = Outline(Test());
    }
    std::string m_outlineDuringWait;
    // The names in the folder of path, sorted.
    static std::vector<std::string> NamesBeside(const std::string& path)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A stored test holds the limit line and the signal path with its
    // receiver.
    static void ExpectLabResourcesIn(const std::string& path)
    {
        std::unique_ptr<CSession> stored = pStoredTest(path);
        EXPECT_NE(stored->pGetLimitLines()->pGetSubNode("Class B", 0, 0), nullptr);
        EXPECT_NE(const_cast<CTreeNode*>(stored->pGetPaths())->pGetSubNode("Path 1", 0, 0),
                  nullptr);
        EXPECT_NE(Outline(*stored).find("Rx"), std::string::npos) << Outline(*stored);
    }

    // Rows of a table of cases that cannot be set up here: the test is
    // marked skipped, naming them, once the other rows have run.
    std::vector<std::string> m_skipped;
    void SkipTheRowsNotSetUp()
    {
        if (m_skipped.empty())
            return;
        std::string names;
        for (const std::string& name : m_skipped)
            names += " " + name;
        GTEST_SKIP() << "cannot be set up here:" << names;
    }

    // What the screen showed as a message came.
    struct Seen
    {
        bool bWaitShown;
        std::string status;
    };
    std::vector<Seen> m_seen;
};

// A Save in place, and the save before closing, that do not go through.
TEST_F(SaveFailureTest, ASaveInPlaceThatDoesNotGoThroughKeepsProgramTestAndFile)
{
    struct Road
    {
        const char* name;
        // Puts the obstacle in the way of a save to path; false when it
        // cannot be put here.
        std::function<bool(const std::string& path)> obstruct;
        std::function<void(const std::string& path)> clear;
        std::vector<unsigned int> told;
        bool bClose = false;   // the save before closing the window
        const char* line = ""; // in the failure's text
    };
    // Another program writes the file's header during the wait, then the
    // reader goes: the file is theirs from then on (these bytes).
    std::string outsideBytes;
    std::string waitedFile;
    // What another program does to the file during the wait, before its
    // reader goes.
    std::function<void()> duringWait;
    std::unique_ptr<HeldRead> held;
    std::unique_ptr<SmallDisk> disk;
    QTimer tick;
    // The user stops waiting (the dialog's Cancel), or the dialog is closed
    // (as a closing signal closes the question shown); before that the
    // window may be closed, which the save does not take (nor asks about).
    bool bCloseDialog = false;
    bool bCloseWindow = false;
    QObject::connect(&tick, &QTimer::timeout,
                     [&]
                     {
                         QProgressDialog* wait = pReaderWait();
                         if (!wait)
                             return;
                         WatchTheTreeDuringTheWait();
                         if (std::exchange(bCloseWindow, false))
                             EXPECT_FALSE(Frame().close());
                         else if (duringWait)
                         {
                             // The save goes on once the reader has gone.
                             tick.stop();
                             std::exchange(duringWait, nullptr)();
                             held.reset();
                         }
                         else if (!waitedFile.empty())
                         {
                             WriteHeaderInAnotherProcess(waitedFile);
                             outsideBytes = Bytes(waitedFile);
                             waitedFile.clear();
                             held.reset();
                         }
                         else
                             bCloseDialog ? wait->reject() : wait->cancel();
                     });
    const auto reader = [&](bool close, bool closeWindow = false)
    {
        return [&, close, closeWindow](const std::string& path)
        {
            held = std::make_unique<HeldRead>(path);
            bCloseDialog = close;
            bCloseWindow = closeWindow;
            tick.start(10);
            return true;
        };
    };
    const auto release = [&](const std::string&)
    {
        tick.stop();
        held.reset();
    };
    // The file marked during the wait (the mark tried first: false when it
    // cannot be set here).
    using Mark = std::function<bool(const std::string&)>;
    const auto markedDuringWait = [&](Mark mark, Mark unmark)
    {
        return [&, mark, unmark](const std::string& path)
        {
            if (!mark(path))
                return false;
            unmark(path);
            held = std::make_unique<HeldRead>(path);
            duringWait = [&, mark, path] { EXPECT_TRUE(mark(path)); };
            tick.start(10);
            return true;
        };
    };
    // The folder of the file at path.
    const auto folderOf = [](const std::string& path) { return fs::path(path).parent_path(); };
    // The folder's flag set or lifted.
    const auto chattrFolder = [&](const char* flag)
    { return [&, flag](const std::string& path) { return bChattr(flag, folderOf(path)); }; };
    const auto chmodFolder = [&](mode_t mode)
    {
        return [&, mode](const std::string& path)
        { return ::chmod(folderOf(path).c_str(), mode) == 0; };
    };
    // The save runs as an ordinary user, whose folder's mode counts.
    std::unique_ptr<OrdinaryUser> user;
    // The lab keeps its tests some 200 characters deep (as an archive of
    // projects does): a reason names the file whole.
    std::string folder = File("lab");
    while (folder.size() < File("").size() + 200)
        folder += "/Project archive " + std::to_string(folder.size());
    const Road roads[] = {
        {"AReaderTheUserStopsWaitingFor", reader(false), release, {11251u}},
        {"AReaderWhoseWaitIsClosed", reader(true), release, {11251u}},
        {"AReaderBesideTheSaveBeforeClosing", reader(false), release, {4824u, 11251u}, true},
        {"AReaderWhileTheWindowIsClosed", reader(false, true), release, {11251u}},
        // Nobody stops the wait: it gives up at its bound (made short here),
        // the wait dialog gone before the user is told.
        {"AReaderThatOutlastsTheWait",
         [&](const std::string& path)
         {
             held = std::make_unique<HeldRead>(path);
             m_files->m_readerWaitBound = CReaderWait::SHOWN_AFTER * 2;
             return true;
         },
         [&](const std::string& path)
         {
             m_files->m_readerWaitBound = CReaderWait::BOUND;
             release(path);
         },
         {11251u}},
        {"AHeaderWrittenDuringTheWait",
         [&](const std::string& path)
         {
             held = std::make_unique<HeldRead>(path);
             waitedFile = path;
             tick.start(10);
             return true;
         },
         release,
         {11241u, 11242u}},
        {"AnotherProgramsWrite",
         [&](const std::string& path)
         {
             held = std::make_unique<HeldRead>(path, true);
             return true;
         },
         release,
         {4825u}},
        {"AnImmutableFile",
         [](const std::string& path) { return bChattr("+i", path); },
         [](const std::string& path) { bChattr("-i", path); },
         {4825u}},
        {"AFileMadeReadOnlyWhileOpen",
         [](const std::string& path) { return ::chmod(path.c_str(), 0444) == 0; },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); },
         {4825u},
         false,
         "file is read-only"},
        {"AnImmutableFlagSetDuringTheWait",
         markedDuringWait([](const std::string& path) { return bChattr("+i", path); },
                          [](const std::string& path) { return bChattr("-i", path); }),
         [&](const std::string& path)
         {
             release(path);
             bChattr("-i", path);
         },
         {4825u},
         false,
         "immutable or append-only"},
        {"AFileMadeReadOnlyDuringTheWait",
         markedDuringWait([](const std::string& path) { return ::chmod(path.c_str(), 0444) == 0; },
                          [](const std::string& path) { return ::chmod(path.c_str(), 0644) == 0; }),
         [&](const std::string& path)
         {
             release(path);
             ::chmod(path.c_str(), 0644);
         },
         {4825u},
         false,
         "file is read-only"},
        {"AnImmutableFolder",
         [](const std::string& path) { return bChattr("+i", fs::path(path).parent_path()); },
         [](const std::string& path) { bChattr("-i", fs::path(path).parent_path()); },
         {4825u},
         false,
         "cannot take the journal"},
        // A folder that takes a new name but never lets it go again: the
        // journal would stay hot beside the file at every Save.
        {"AnAppendOnlyFolder",
         chattrFolder("+a"),
         chattrFolder("-a"),
         {4825u},
         false,
         "cannot take the journal"},
        {"AnImmutableFolderInTheWait",
         markedDuringWait(chattrFolder("+i"), chattrFolder("-i")),
         [&](const std::string& path)
         {
             release(path);
             bChattr("-i", folderOf(path));
         },
         {4825u},
         false,
         "cannot take the journal"},
        {"AFolderMadeReadOnlyDuringTheWait",
         [&, readOnly =
                 markedDuringWait(chmodFolder(0555), chmodFolder(0755))](const std::string& path)
         {
             if (!OrdinaryUser::bGive(folderOf(path)))
                 return false;
             user = std::make_unique<OrdinaryUser>();
             return user->bActive() && readOnly(path);
         },
         [&](const std::string& path)
         {
             release(path);
             chmodFolder(0755)(path);
             user.reset();
         },
         {4825u},
         false,
         "cannot take the journal"},
        {"AFullDisk",
         [&](const std::string& path)
         {
             disk->Fill(path + ".filler");
             // More than a page of the file can take back.
             AddSweptTrace(Test(), "Large", 40000);
             return true;
         },
         [](const std::string& path) { fs::remove(path + ".filler"); },
         {4825u}},
        {"ADiskThatFailsToSync",
         [](const std::string& path)
         {
             sync_failure::FailFor(path);
             return true;
         },
         [](const std::string&) { sync_failure::FailFor(""); },
         {4825u}},
        // A long save's pages go into the file before its commit (its cache
        // spills), its journal made then: a folder marked once the write
        // began takes no journal, and nothing is left beside the file. (Last:
        // the long trace stays with the test.)
        {"AFolderMarkedWhileALongSaveWrites",
         [&](const std::string& path)
         {
             if (!chattrFolder("+a")(path))
                 return false;
             chattrFolder("-a")(path);
             AddSweptTrace(Test(), "Long", 400000);
             m_files->m_before = [&, path] { EXPECT_TRUE(chattrFolder("+a")(path)); };
             return true;
         },
         chattrFolder("-a"),
         {4825u},
         false,
         "cannot take the journal"},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        // Each road in a folder of its own.
        const std::string path = folder + "/" + road.name + "/" + road.name + ".tdb";
        const bool onDisk = std::string(road.name) == "AFullDisk";
        if (onDisk)
        {
            disk = std::make_unique<SmallDisk>(folder + "/disk", 8 << 20);
            if (!disk->bMounted())
            {
                m_skipped.push_back(road.name);
                continue;
            }
        }
        const std::string file = onDisk ? folder + "/disk/" + road.name + ".tdb" : path;
        fs::create_directories(fs::path(file).parent_path());
        SaveAs(file);
        const std::string saved = Bytes(file);
        const std::vector<std::string> beside = NamesBeside(file);

        Test().SetNotes(road.name);
        AddTrace(Test(), road.name);
        if (!road.obstruct(file))
        {
            m_skipped.push_back(road.name);
            user.reset();
            continue;
        }
        const std::string outline = Outline(Test());
        const Content content = ContentOf(Test());
        const size_t shownBefore = m_messages.GetIds().size();
        const ino_t inode = InodeOf(file);
        m_seen.clear();
        m_outlineDuringWait.clear();
        outsideBytes.clear();
        if (road.bClose)
        {
            m_messages.AnswerBox(IDYES);
            EXPECT_FALSE(Frame().close());
        }
        else
            Save(false);
        road.clear(file);

        EXPECT_EQ(ShownSince(shownBefore), road.told);
        if (road.told.back() == 4825u)
        {
            // The file, then what failed: not the parts of the test that
            // met it, nor a stray separator.
            const std::string told = m_messages.GetTexts().back().str();
            EXPECT_NE(told.find(file), std::string::npos) << told;
            EXPECT_EQ(told.find("-Save"), std::string::npos) << told;
            EXPECT_EQ(told.find("\n:"), std::string::npos) << told;
            EXPECT_NE(told.find(road.line), std::string::npos) << told;
        }
        for (const Seen& seen : m_seen)
        {
            EXPECT_FALSE(seen.bWaitShown);
            EXPECT_NE(seen.status, LexLoadString(mainapp_texts::IDS_SAVING).str());
        }
        EXPECT_EQ(m_messages.nWaitCursorDepth(), 0);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(Outline(Test()), outline);
        // Nothing the save embedded for the file alone was in the tree
        // while it waited.
        if (!m_outlineDuringWait.empty())
        {
            EXPECT_EQ(m_outlineDuringWait, outline);
        }
        EXPECT_EQ(ContentOf(Test()), content);
        // The file as last saved, or as the other program left it.
        EXPECT_TRUE(Bytes(file) == (outsideBytes.empty() ? saved : outsideBytes));
        EXPECT_EQ(NamesBeside(file), beside);

        // A file that another program changed is replaced only with a Yes.
        if (!outsideBytes.empty())
            m_messages.AnswerBox(IDYES);
        const size_t shownBeforeNext = m_messages.GetIds().size();
        Save();
        // Asked only about another program's file.
        EXPECT_EQ(ShownSince(shownBeforeNext), outsideBytes.empty()
                                                   ? std::vector<unsigned int>{}
                                                   : std::vector<unsigned int>{11241u});
        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  LexLoadString(mainapp_texts::IDS_DONE).str());
        EXPECT_EQ(m_messages.nWaitCursorDepth(), 0);
        EXPECT_EQ(ReadBackCopy(file, File("Copy.tdb")), ContentOf(Test()));
        ExpectLabResourcesIn(file);
        EXPECT_EQ(Outline(Test()), outline);
        EXPECT_FALSE(Test().IsDirty(true));
        // Written in place, unless another program's file was replaced.
        if (outsideBytes.empty())
        {
            EXPECT_EQ(InodeOf(file), inode);
        }
        EXPECT_EQ(IntegrityOf(file), "ok");
        if (onDisk)
        {
            // The test goes elsewhere before its disk does.
            SaveAs(File("Elsewhere.tdb"));
            disk.reset();
        }
    }
    SkipTheRowsNotSetUp();
}

// A folder marked the moment the save's journal is made beside the file
// (as a watcher of the folder would) keeps the journal from going once the
// commit has written the file: the save is told as the folder's failure,
// never as another program's file, a Save while the mark stays is refused
// before anything is written, and once the mark is lifted the next Save
// rolls the unfinished write back and writes the test in place, asking
// nothing.
TEST_F(SaveFailureTest, AFolderMarkedOnceTheJournalIsMadeIsToldAsTheFolders)
{
    for (const std::string flag : {"a", "i"})
    {
        SCOPED_TRACE(flag);
        const fs::path folder = File(("marked-" + flag).c_str());
        const std::string file = (folder / "Lab.tdb").string();
        fs::create_directories(folder);
        SaveAs(file);
        const std::vector<std::string> beside = NamesBeside(file);
        const ino_t inode = InodeOf(file);
        if (!bChattr("+" + flag, folder) || !bChattr("-" + flag, folder))
        {
            GTEST_SKIP() << "the folder cannot be marked here";
        }
        Test().SetNotes(flag);
        AddTrace(Test(), flag.c_str());
        sync_failure::BeforeSyncOf(file + "-journal",
                                   [&] { EXPECT_TRUE(bChattr("+" + flag, folder)); });
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const size_t shownBefore = m_messages.GetIds().size();
            Save(false);
            EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
            const std::string told = m_messages.GetTexts().back().str();
            EXPECT_NE(told.find("the folder " + folder.string() + " cannot take the journal"),
                      std::string::npos)
                << told;
            EXPECT_TRUE(Test().IsDirty(true));
        }
        sync_failure::BeforeSyncOf("", nullptr);
        ASSERT_TRUE(bChattr("-" + flag, folder));

        const size_t shownBefore = m_messages.GetIds().size();
        Save();
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  LexLoadString(mainapp_texts::IDS_DONE).str());
        EXPECT_EQ(InodeOf(file), inode);
        EXPECT_EQ(NamesBeside(file), beside);
        EXPECT_EQ(IntegrityOf(file), "ok");
        EXPECT_EQ(ReadBackCopy(file, File("Copy.tdb")), ContentOf(Test()));
        ExpectLabResourcesIn(file);
    }
}

// A test whose folder keeps the journal of an unfinished write beside it
// (marked immutable since): its Open tells the folder's reason, not the
// engine's disk I/O error, and the current test stays. Once the mark is
// lifted the Open rolls the write back and opens the test as last saved.
TEST_F(SaveFailureTest, AnOpenWhileTheFolderKeepsAJournalTellsTheFolders)
{
    const fs::path folder = File("keeping");
    fs::create_directories(folder);
    const std::string file = (folder / "Lab.tdb").string();
    const std::string mine = File("Mine.tdb");
    AddTrace(Test(), "Kept");
    SaveAs(file);
    const Content saved = ContentOf(Test());
    SaveAs(mine);
    KillWriterMidTransaction(file);
    if (!bChattr("+i", folder))
    {
        GTEST_SKIP() << "the folder cannot be marked here";
    }
    m_dialogs.m_files = {file};
    size_t shownBefore = m_messages.GetIds().size();
    m_files->OnTestOpen();
    bChattr("-i", folder);
    ASSERT_EQ(ShownSince(shownBefore).size(), 1u);
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find("the folder " + folder.string() + " cannot take the journal"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("disk I/O error"), std::string::npos) << told;
    EXPECT_EQ(Frame().sGetTestFilePath().str(), mine);

    m_dialogs.m_files = {file};
    shownBefore = m_messages.GetIds().size();
    m_files->OnTestOpen();
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
    EXPECT_EQ(Frame().sGetTestFilePath().str(), file);
    EXPECT_FALSE(fs::exists(file + "-journal"));
    EXPECT_EQ(ContentOf(Test()), saved);
}

// A test opened through a symbolic link is the file the link names: its
// journal goes beside that file, so that folder is asked whether it takes
// one, not the link's. The file's folder marked append-only refuses the
// Save before anything is written, naming that folder; the link's folder
// marked immutable refuses nothing.
TEST_F(SaveFailureTest, ATestOpenedThroughALinkIsCheckedInTheFolderOfItsFile)
{
    const fs::path real = File("real");
    const fs::path links = File("links");
    fs::create_directories(real);
    fs::create_directories(links);
    const std::string file = (real / "Lab.tdb").string();
    const std::string link = (links / "Lab.tdb").string();
    SaveAs(file);
    fs::create_symlink(file, link);
    m_dialogs.m_files = {link};
    m_files->OnTestOpen();
    ASSERT_EQ(Frame().sGetTestFilePath().str(), link);
    if (!bChattr("+a", real))
    {
        GTEST_SKIP() << "the folder cannot be marked here";
    }
    const std::vector<std::string> beside = NamesBeside(file);
    const std::string saved = Bytes(file);
    const ino_t inode = InodeOf(file);
    Test().SetNotes("append-only folder");
    size_t shownBefore = m_messages.GetIds().size();
    Save(false);
    bChattr("-a", real);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    const std::string told = m_messages.GetTexts().back().str();
    EXPECT_NE(told.find("the folder " + real.string() + " cannot take the journal"),
              std::string::npos)
        << told;
    EXPECT_TRUE(Bytes(file) == saved);
    EXPECT_EQ(NamesBeside(file), beside);
    EXPECT_TRUE(Test().IsDirty(true));

    for (const bool linksMarked : {false, true})
    {
        SCOPED_TRACE(linksMarked ? "the link's folder immutable" : "the mark lifted");
        if (linksMarked)
        {
            ASSERT_TRUE(bChattr("+i", links));
            Test().SetNotes("immutable link folder");
        }
        shownBefore = m_messages.GetIds().size();
        Save();
        if (linksMarked)
            bChattr("-i", links);
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(InodeOf(file), inode);
        EXPECT_EQ(NamesBeside(file), beside);
        EXPECT_EQ(ReadBackCopy(file, File("Copy.tdb")), ContentOf(Test()));
    }
}

// A Save As whose new file cannot be opened again once it has the name
// (another program moved it away in that moment) is done, and that is told;
// from then on the program takes as the test's own only the file it put
// there: a colleague's test copied to the name meanwhile is asked about at
// closing and at the next Save, whose No keeps that file's bytes.
TEST_F(SaveFailureTest, AfterAFailedReopenOnlyTheFileTheSaveAsPutThereIsTheTests)
{
    const std::string colleague = File("Colleague.tdb");
    const std::string file = File("Lab.tdb");
    const std::string moved = File("Moved.tdb");
    Test().SetNotes("the colleague's");
    SaveAs(colleague);
    Test().SetNotes("mine");
    const Content mine = ContentOf(Test());
    sync_failure::BeforeSyncOf(m_folder.Path().string(), [&] { fs::rename(file, moved); });
    size_t shownBefore = m_messages.GetIds().size();
    SaveAs(file);
    sync_failure::BeforeSyncOf("", nullptr);
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
    EXPECT_NE(m_messages.GetTexts().back().str().find("could not be opened again"),
              std::string::npos)
        << m_messages.GetTexts().back().str();
    EXPECT_EQ(ReadBack(moved), mine);
    fs::copy_file(colleague, file);
    ExpectClosingAndTheNextSaveAskAbout(file);
    EXPECT_TRUE(Test().IsDirty(true));
}

// Save As that does not go through: onto a full disk or into a folder that
// takes no new file (marked immutable or append-only, or one the user may
// not write). The target stays as it was, nothing the save built stays
// beside it, and the test keeps its file. A folder's refusal names the
// folder and why it takes no new file, not a file the save would have made
// there, nor the journal a save in place keeps beside its file.
TEST_F(SaveFailureTest, ASaveAsThatDoesNotGoThroughLeavesNothingInTheTargetFolder)
{
    const std::string mine = File("Mine.tdb");
    SaveAs(mine);
    const ino_t inode = InodeOf(mine);
    const std::string folder = File("target");
    enum class Refusing
    {
        FullDisk,
        MarkedFolder,  // with the file system's flag
        ReadOnlyFolder // for an ordinary user
    };
    struct Road
    {
        const char* name;
        Refusing refusing;
        const char* flag; // of a marked folder
    };
    for (const Road road :
         {Road{"OntoAFullDisk", Refusing::FullDisk, nullptr},
          Road{"IntoAnImmutableFolder", Refusing::MarkedFolder, "i"},
          Road{"IntoAnAppendOnlyFolder", Refusing::MarkedFolder, "a"},
          Road{"IntoAFolderTheUserMayNotWrite", Refusing::ReadOnlyFolder, nullptr}})
    {
        SCOPED_TRACE(road.name);
        std::unique_ptr<SmallDisk> disk;
        std::unique_ptr<OrdinaryUser> user;
        const std::string target = folder + "/" + road.name + "/New.tdb";
        const fs::path targetFolder = fs::path(target).parent_path();
        fs::create_directories(targetFolder);
        const bool bFullDisk = road.refusing == Refusing::FullDisk;
        if (bFullDisk)
        {
            disk = std::make_unique<SmallDisk>(fs::path(target).parent_path(), 4 << 20);
            if (!disk->bMounted())
            {
                m_skipped.push_back(road.name);
                continue;
            }
            // Room for the folder's first names, not for the test.
            disk->Fill(fs::path(target).parent_path() / "filler");
        }
        else if (road.refusing == Refusing::MarkedFolder &&
                 !bChattr(std::string("+") + road.flag, targetFolder))
        {
            m_skipped.push_back(road.name);
            continue;
        }
        else if (road.refusing == Refusing::ReadOnlyFolder &&
                 (!OrdinaryUser::bGive(targetFolder) || ::chmod(targetFolder.c_str(), 0555) != 0))
        {
            m_skipped.push_back(road.name);
            continue;
        }
        Test().SetNotes(road.name);
        AddSweptTrace(Test(), road.name, 40000);
        const std::vector<std::string> beside = NamesBeside(target);
        const std::string outline = Outline(Test());
        const size_t shownBefore = m_messages.GetIds().size();
        if (road.refusing == Refusing::ReadOnlyFolder)
        {
            user = std::make_unique<OrdinaryUser>();
            if (!user->bActive())
            {
                user.reset();
                m_skipped.push_back(road.name);
                continue;
            }
        }
        SaveAs(target, false);
        user.reset();
        if (road.refusing == Refusing::MarkedFolder)
            bChattr(std::string("-") + road.flag, targetFolder);
        if (road.refusing == Refusing::ReadOnlyFolder)
            ::chmod(targetFolder.c_str(), 0755);

        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
        const std::string told = m_messages.GetTexts().back().str();
        EXPECT_NE(told.find(target), std::string::npos) << told;
        EXPECT_EQ(told.find("/.New.tdb-"), std::string::npos) << told;
        // The true reason: the folder refused the file, nothing was missing,
        // and no line of the program's own bookkeeping.
        EXPECT_EQ(told.find("No such file"), std::string::npos) << told;
        EXPECT_EQ(told.find("savepoint"), std::string::npos) << told;
        if (!bFullDisk)
        {
            const std::string reason =
                std::strerror(road.refusing == Refusing::ReadOnlyFolder ? EACCES : EPERM);
            EXPECT_NE(told.find(reason + ": the folder " + targetFolder.string() +
                                " takes no new file (it is read-only for this user, or marked "
                                "immutable or append-only)."),
                      std::string::npos)
                << told;
            EXPECT_EQ(told.find("journal"), std::string::npos) << told;
            EXPECT_EQ(told.find(".lck"), std::string::npos) << told;
        }
        EXPECT_EQ(NamesBeside(target), beside);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(Outline(Test()), outline);
        // The test keeps its own file, and saves there in place.
        EXPECT_EQ(Frame().sGetTestFilePath().str(), mine);
        Save();
        EXPECT_EQ(InodeOf(mine), inode);
        EXPECT_EQ(ReadBack(mine), ContentOf(Test()));
        ExpectLabResourcesIn(mine);
    }
    SkipTheRowsNotSetUp();
}

// A Save whose long new trace spills its pages into the file before the
// commit and meets a full disk there: the engine ends the save's transaction
// itself, and nothing the save would write after it (the signal's new
// amplitude) goes into the file on its own. The file stays byte for byte as
// last saved; with room again, the next Save writes the whole test in place.
// (A file-size limit, which the program meets as it is started, is the
// program's own test: FileSizeLimitTest.)
TEST_F(SaveFailureTest, ASaveWhoseLongTraceFindsNoRoomLeavesTheFileAsLastSaved)
{
    const char* const name = "AFullDisk";
    const std::string folder = File(name);
    auto disk = std::make_unique<SmallDisk>(folder, 64 << 20);
    if (!disk->bMounted())
    {
        GTEST_SKIP() << "no file system of its own can be mounted here";
    }
    const std::string file = folder + "/Lab.tdb";
    CSignal* signal = Test().Insert(new CSignal(150e6, -40.0f));
    SaveAs(file);
    const std::string saved = Bytes(file);
    const ino_t inode = InodeOf(file);
    const std::vector<std::string> beside = NamesBeside(file);

    AddSweptTrace(Test(), name, 1500000);
    signal->SetPeakAmp(-12.5f);
    const size_t shownBefore = m_messages.GetIds().size();
    disk->Fill(folder + "/filler", 512 << 10);
    Save(false);
    fs::remove(folder + "/filler");
    EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
    EXPECT_TRUE(Bytes(file) == saved) << "the file is no longer its last save";
    EXPECT_EQ(NamesBeside(file), beside);
    EXPECT_TRUE(Test().IsDirty(true));

    Save();
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
              LexLoadString(mainapp_texts::IDS_DONE).str());
    EXPECT_EQ(InodeOf(file), inode);
    EXPECT_EQ(IntegrityOf(file), "ok");
    EXPECT_FALSE(Test().IsDirty(true));
    EXPECT_EQ(ReadBackCopy(file, File("Copy.tdb")), ContentOf(Test()));
    std::vector<CSignal*> stored;
    pStoredTest(file)->pGetSignalList()->GetSignalListCopy(stored);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->fGetPeakAmp(), -12.5f);
    for (CSignal* copy : stored)
        delete copy;

    // The test goes elsewhere before its disk does.
    SaveAs(File("Elsewhere.tdb"));
    disk.reset();
}

// Save As of a test with long traces onto a disk with little room left: the
// engine ends the save's transaction at the first page it cannot write, and
// the user is told that the disk is full, and nothing else (no line of what
// the save would have read or written after that). Nothing stays in the
// target folder, the test stays modified, and its next Save is Done.
TEST_F(SaveFailureTest, ASaveAsOntoAFullDiskSaysTheDiskIsFullAndNothingMore)
{
    const std::string mine = File("Mine.tdb");
    SaveAs(mine);
    for (const char* name : {"First", "Second", "Third"})
        AddSweptTrace(Test(), name, 1500000);
    struct Road
    {
        const char* name;
        std::uintmax_t free; // bytes left on the disk
    };
    for (const Road road :
         {Road{"256KiB", 256 << 10}, Road{"1MiB", 1 << 20}, Road{"5MiB", 5 << 20}})
    {
        SCOPED_TRACE(road.name);
        const std::string folder = File((std::string("Full") + road.name).c_str());
        SmallDisk disk(folder, 16 << 20);
        if (!disk.bMounted())
        {
            GTEST_SKIP() << "no file system of its own can be mounted here";
        }
        disk.Fill(folder + "/filler", road.free);
        const std::string target = folder + "/Z.tdb";
        const std::vector<std::string> beside = NamesBeside(target);
        Test().SetNotes(road.name);
        const size_t shownBefore = m_messages.GetIds().size();
        SaveAs(target, false);

        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
        // Every line but the time the message was shown at.
        const std::string told = m_messages.GetTexts().back().str();
        EXPECT_EQ(told.substr(0, told.rfind('\n') + 1),
                  "Error:\n\nThe test could not be saved to " + target +
                      ".\n3026 - database or disk is full\nMessage Number: 4825\n");
        EXPECT_EQ(NamesBeside(target), beside);
        EXPECT_TRUE(Test().IsDirty(true));
        EXPECT_EQ(Frame().sGetTestFilePath().str(), mine);

        Save();
        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  LexLoadString(mainapp_texts::IDS_DONE).str());
        EXPECT_FALSE(Test().IsDirty(true));
    }
    EXPECT_EQ(IntegrityOf(mine), "ok");
    EXPECT_EQ(ReadBack(mine), ContentOf(Test()));
}

// A Save As goes through once the new file has taken the name, onto the
// test's own file too: into a folder this user may write and search but not
// list (its new name written to the disk through its file system), and into
// one whose sync fails after the rename, which is told as a line of a save
// that went through. The test takes the new file, and its next Save is in
// place, without a question.
TEST_F(SaveFailureTest, ASaveAsIsDoneOnceTheNewFileHasTheName)
{
    struct Road
    {
        const char* name;
        bool bUnlisted;   // a folder of mode 0300, the save as an ordinary user
        bool bSyncFails;  // the folder's sync fails
        const char* line; // told after Done
    };
    for (const Road road : {Road{"IntoAFolderItMayNotList", true, false, ""},
                            Road{"IntoAFolderThatFailsToSync", false, true,
                                 "could not be written to the disk: Input/output error"}})
    {
        SCOPED_TRACE(road.name);
        const std::string folder = File(road.name);
        const std::string target = folder + "/Lab.tdb";
        fs::create_directories(folder);
        SaveAs(target);
        std::unique_ptr<OrdinaryUser> user;
        if (road.bUnlisted)
        {
            if (!OrdinaryUser::bGive(folder) || ::chmod(folder.c_str(), 0300) != 0 ||
                !(user = std::make_unique<OrdinaryUser>())->bActive())
            {
                m_skipped.push_back(road.name);
                continue;
            }
        }
        sync_failure::FailFor(road.bSyncFails ? folder : std::string(), true);
        Test().SetNotes(road.name);
        AddTrace(Test(), road.name);
        size_t shownBefore = m_messages.GetIds().size();
        SaveAs(target);
        sync_failure::FailFor("");

        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  LexLoadString(mainapp_texts::IDS_DONE).str());
        if (*road.line)
        {
            EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{11255u});
            const std::string told = m_messages.GetTexts().back().str();
            EXPECT_NE(told.find(target), std::string::npos) << told;
            EXPECT_NE(told.find(folder + " " + road.line), std::string::npos) << told;
        }
        else
            EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_FALSE(Test().IsDirty(true));
        EXPECT_EQ(Frame().sGetTestFilePath().str(), target);
        EXPECT_EQ(ReadBackCopy(target, folder + "/Copy.tdb"), ContentOf(Test()));

        const ino_t inode = InodeOf(target);
        Test().SetNotes("Saved again");
        shownBefore = m_messages.GetIds().size();
        Save();
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{});
        EXPECT_EQ(InodeOf(target), inode);
        EXPECT_FALSE(Test().IsDirty(true));
        user.reset();
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(ReadBack(target), ContentOf(Test()));
        ExpectLabResourcesIn(target);
        EXPECT_EQ(IntegrityOf(target), "ok");
    }
    SkipTheRowsNotSetUp();
}

// A Save that does not go through while the test holds the first objects of
// kinds its file has no table for yet (a first trace, a first signal, a
// first band): once the obstacle is gone, the next Save writes them in
// place, and the file holds them all.
TEST_F(SaveFailureTest, TheFirstObjectsOfTheirKindGoIntoTheFileAtTheSaveAfterOneThatFailed)
{
    auto* sweep = dynamic_cast<CFolder*>(Test().pGetInteractiveCompositeSweep());
    ASSERT_NE(sweep, nullptr);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&]
                     {
                         if (QProgressDialog* wait = pReaderWait())
                         {
                             WatchTheTreeDuringTheWait();
                             wait->cancel();
                         }
                     });
    struct Road
    {
        const char* name;
        bool bReader; // else a disk that fails to sync
        unsigned int told;
    };
    for (const Road road : {Road{"AReaderTheUserStopsWaitingFor", true, 11251u},
                            Road{"ADiskThatFailsToSync", false, 4825u}})
    {
        SCOPED_TRACE(road.name);
        // A file that holds no trace, signal or band.
        std::vector<CString> traces;
        Test().GetCompositeTraceNames(traces);
        for (const CString& trace : traces)
            ASSERT_TRUE(Test().bDeleteCompositeTrace(trace));
        const std::string file = File(road.name) + ".tdb";
        SaveAs(file);
        const ino_t inode = InodeOf(file);
        const std::vector<std::string> beside = NamesBeside(file);

        AddTrace(Test(), "First sweep");
        CSignal* signal = Test().Insert(new CSignal(48e6, -60.0f));
        auto* band = new CBand;
        band->SetName("First band");
        sweep->AddSubNode(band);
        const std::string outline = Outline(Test());
        std::unique_ptr<HeldRead> held;
        if (road.bReader)
        {
            held = std::make_unique<HeldRead>(file);
            tick.start(10);
        }
        else
            sync_failure::FailFor(file);
        const size_t shownBefore = m_messages.GetIds().size();
        m_outlineDuringWait.clear();
        Save(false);
        tick.stop();
        held.reset();
        sync_failure::FailFor("");
        EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{road.told});
        EXPECT_EQ(m_outlineDuringWait, road.bReader ? outline : std::string());
        EXPECT_EQ(NamesBeside(file), beside);
        EXPECT_TRUE(Test().IsDirty(true));

        Save();
        EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
                  LexLoadString(mainapp_texts::IDS_DONE).str());
        EXPECT_EQ(InodeOf(file), inode);
        EXPECT_EQ(NamesBeside(file), beside);
        EXPECT_EQ(IntegrityOf(file), "ok");
        EXPECT_FALSE(Test().IsDirty(true));
        EXPECT_EQ(ReadBackCopy(file, File("Copy.tdb")), ContentOf(Test()));
        std::unique_ptr<CSession> stored = pStoredTest(file);
        EXPECT_EQ(stored->pGetSignalList()->size(), 1u);
        auto* storedSweep = dynamic_cast<CFolder*>(stored->pGetInteractiveCompositeSweep());
        ASSERT_NE(storedSweep, nullptr);
        EXPECT_NE(storedSweep->pGetSubNode("First band", 0, 0), nullptr);
        ExpectLabResourcesIn(file);

        // The next road starts from a test without them.
        Test().Delete(signal);
        ASSERT_TRUE(sweep->RemoveSubNode(band));
        delete band;
    }
}
} // namespace test_files

namespace test_files
{
// A test file the user made read-only while the program has it open takes
// no Save; Save As to another name takes the test, and the read-only file
// keeps its last save.
TEST_F(SaveFailureTest, AFileMadeReadOnlyWhileOpenIsSavedElsewhereWithSaveAs)
{
    const std::string path = File("ReadOnly.tdb");
    SaveAs(path);
    const std::string saved = Bytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Test().SetNotes("changed");
    Save(false);
    EXPECT_EQ(m_messages.GetIds().back(), 4825u);
    EXPECT_TRUE(Test().IsDirty(true));

    const std::string elsewhere = File("Elsewhere.tdb");
    SaveAs(elsewhere);
    EXPECT_FALSE(Test().IsDirty(true));
    EXPECT_EQ(ReadBack(elsewhere), ContentOf(Test()));
    EXPECT_EQ(IntegrityOf(elsewhere), "ok");
    EXPECT_TRUE(Bytes(path) == saved);
    for (const char* side : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(path + side)) << side;
}
} // namespace test_files

namespace test_files
{
// Save As onto a file that refuses every write (made read-only by the user,
// marked immutable or append-only), the open test's own or another test's,
// is refused as a Save in place is, before anything is written: the one
// message names the file and says why, the file keeps its bytes and its
// mode, the test stays modified with its own file; Save As to another name
// works.
TEST_F(SaveFailureTest, SaveAsOntoAFileThatRefusesEveryWriteIsRefusedAsASaveIs)
{
    struct Mark
    {
        const char* name;
        // False when the mark cannot be set here.
        std::function<bool(const std::string& path)> set;
        std::function<void(const std::string& path)> lift;
        const char* line; // in the failure's text
    };
    const auto chattr = [](const char* flag)
    { return [flag](const std::string& path) { return bChattr(flag, path); }; };
    const Mark marks[] = {
        {"ReadOnly", [](const std::string& path) { return ::chmod(path.c_str(), 0444) == 0; },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); }, "file is read-only"},
        {"Immutable", chattr("+i"), chattr("-i"),
         "Operation not permitted: the file is marked immutable or append-only"},
        {"AppendOnly", chattr("+a"), chattr("-a"),
         "Operation not permitted: the file is marked immutable or append-only"},
    };
    for (const Mark& mark : marks)
        for (const bool bOwnFile : {true, false})
        {
            const std::string name = std::string(mark.name) + (bOwnFile ? "Own" : "Another");
            SCOPED_TRACE(name);
            const std::string path = File((name + ".tdb").c_str());
            const std::string current = bOwnFile ? path : File((name + "Current.tdb").c_str());
            AddTrace(Test(), name.c_str());
            SaveAs(path);
            if (!bOwnFile)
                SaveAs(current);
            if (!mark.set(path))
            {
                m_skipped.push_back(name);
                continue;
            }
            struct Lift
            {
                const Mark& mark;
                const std::string& path;
                ~Lift() { mark.lift(path); }
            } lift{mark, path};
            const std::string saved = Bytes(path);
            const fs::perms marked = fs::status(path).permissions();
            Test().SetNotes(name);
            const size_t shownBefore = m_messages.GetIds().size();
            SaveAs(path, false);

            EXPECT_EQ(ShownSince(shownBefore), std::vector<unsigned int>{4825u});
            const std::string told = m_messages.GetTexts().back().str();
            EXPECT_NE(told.find("The test could not be saved to " + path), std::string::npos)
                << told;
            EXPECT_NE(told.find(mark.line), std::string::npos) << told;
            EXPECT_TRUE(Bytes(path) == saved);
            EXPECT_EQ(fs::status(path).permissions(), marked);
            EXPECT_TRUE(Test().IsDirty(true));
            EXPECT_EQ(Frame().sGetTestFilePath().str(), current);

            const std::string elsewhere = File((name + "Elsewhere.tdb").c_str());
            SaveAs(elsewhere);
            EXPECT_FALSE(Test().IsDirty(true));
            EXPECT_EQ(ReadBack(elsewhere), ContentOf(Test()));
        }
    SkipTheRowsNotSetUp();
}
} // namespace test_files
