#pragma once
// CTestFileCommands: the main window's commands that move the current test
// between memory and files: Open, Save, Save As, Save Setup, Manage Setups,
// Page Setup and Import Traces, and the save of the current test
// (SaveTestFile) that closing, opening and a new test ask for. The window
// is to hold one and register its commands (AddCommands); the objects
// worked on are the application's.
//
// Saving: the test's file (CTestFile, the application's) does the file's
// part; the commands ask for files, tell the user and keep the test's name,
// path and modified mark. A plain Save writes the test into its open file
// in one commit (waiting, with the wait shown and the window drawing, for
// another program that reads the file; stopped or too long, said once).
// Save As, the first Save of a test and the save after a failed whole write
// write the whole test into a new file put in place of the target only when
// all of it was written. A failure of any save is said once, naming the
// file, and answered false: the target and the current file keep their
// bytes, no temporary file stays, and the test stays modified with its file
// path, name and database (still open and locked). A save is reported done
// only when the file alone holds the test: where another program's read
// keeps part of it in the log beside an older file, the user is told and the
// test stays modified. A plain Save whose file at the test's path is no
// longer what the program last wrote (removed, moved, replaced, written over
// in place or committed to by another program meanwhile) tells the user,
// naming the path, lets that file go (writing nothing into it) and writes
// the whole test to the path anew (or, where the path's folder cannot take
// a file, says so first); where that fails, it asks for another file as
// Save As does. Another file at the path is replaced only when the user says
// so; No leaves it as it is and the test unsaved. The test's saving flag is
// set only while SaveTestFile runs, and the window's file path changes only
// once a test was written to or opened from it.
//
// Data: the window and the application (the caller's, outliving this). The
// dialogs come from GetFileDialogs and setup_chooser::Get.
//
// User-interface thread only.

#include "mainapp/IFileDialogs.h"
#include "persist/OID.h"
#include "platform/Messages.h"
#include "platform/String.h"

#include <chrono>
#include <functional>
#include <memory>

class CCommandMap;
class CDB;
class CException;
class CMainAppApp;
class CMainFrame;
class CSession;
class CTreeNode;
class CWaitCursor;

class CTestFileCommands
{
public:
    static constexpr UINT ID_TEST_OPEN = 32772;
    static constexpr UINT ID_TEST_SAVE = 32773;
    static constexpr UINT ID_TEST_SAVE_AS = 32774;
    static constexpr UINT ID_SAVE_SETUP = 32775;
    static constexpr UINT ID_PAGE_SETUP = 32776;
    static constexpr UINT ID_MANAGE_SETUPS = 32850;
    static constexpr UINT ID_IMPORT_TRACES = 32927;
    // OFN_EXPLORER of the system's file dialogs (no effect here).
    static constexpr unsigned long OFN_EXPLORER = 0x00080000;

    CTestFileCommands(CMainFrame& frame, CMainAppApp& app);
    virtual ~CTestFileCommands();
    CTestFileCommands(const CTestFileCommands&) = delete;
    CTestFileCommands& operator=(const CTestFileCommands&) = delete;

    // Adds the commands with their update rules (Open and Import Traces
    // only while idle, the others while no run works).
    void AddCommands(CCommandMap& commands);

    void OnTestOpen();
    // Opens the test file as Open does once the user has chosen it (no save
    // question): the test, the window's file path, title and setup summary;
    // true when it became the current test (a failure has been reported).
    bool bOpenTestFile(const CString& path);
    void OnTestSave() { SaveTestFile(false); }
    void OnTestSaveAs() { SaveTestFile(true); }
    // Writes the current test (asking for a file when bSaveAs, or when the
    // test has no file yet); true only when it was written.
    bool SaveTestFile(bool bSaveAs);
    void OnSaveSetup();
    void OnManageSetups();
    void OnPageSetup();
    void OnImportTraces();
    // The window's caption from the current test's name and setup name.
    void UpdateTitle();

protected:
    // Writes the test and its root identifier into the database; throws
    // CException when that fails.
    virtual void WriteTest(CSession& test, CDB& db);
    // How long a Save waits for another program's read of the test file
    // before it gives up (CReaderWait::BOUND).
    virtual std::chrono::milliseconds ReaderWaitBound() const;

private:
    // The dialog of test files ("*.tdb"), starting in the "Test Files
    // Directory" option.
    FILE_DIALOG TestFileDialog(bool bOpen, unsigned long nFlags) const;
    // The Save As dialog for path, showing name as the file's name at its
    // start (empty: none); false when cancelled.
    bool bAskSaveFile(CString& path, const CString& name = CString()) const;
    // Whether the file at path is still what the test's database last read
    // or wrote.
    enum class LostFile
    {
        NONE,       // it is
        RELEASED,   // it is not (or was closed) and the path takes the test anew
        KEPT,       // another file is at the path, and the user keeps it
        UNWRITABLE, // it is not, and the path's folder cannot take a new file
    };
    // When the file at path is not what the test's database last read or
    // wrote any more (or the database was closed), the user is told, or
    // asked when another file is at the path (and told when that file is
    // kept); a released database is closed, keeping its identifier counter
    // for the file written in its place.
    LostFile eReleaseLostFile(const CString& path);
    // Writes the test into its open database (one commit, waiting for
    // another program's read while the window draws); false (reported) when
    // not written, or when part of it waits in a log beside the file. A file
    // found changed meanwhile takes the road of a lost one (lost set): it is
    // written whole at path, or, where the path's folder takes no new file,
    // left to the caller to write elsewhere (false, unreported).
    bool bWriteInPlace(CSession& test, const CString& path, bool& lost);
    // Tells that the test was not saved to path, and why, in one message.
    void ReportSaveFailure(const CString& path, const CException& e);
    // Asks for another file (into path), the dialog showing the name of
    // the file at path, and writes the whole test there; false when
    // cancelled or not written (reported).
    bool bWriteWholeElsewhere(CSession& test, CString& path);
    // Writes the whole test into a new file put in place of path at the
    // end (CTestFile::SaveWhole); false (reported) when it was not written.
    bool bWriteWholeTest(CSession& test, const CString& path);
    // The library's "Test Setups" folder into setups, the library opened
    // first when it is not; false (reported by the opening or here) when
    // the command ends.
    bool bTakeSetupsFolder(CTreeNode*& setups);
    // The graph view's settings into the test's interactive graph process.
    void CopyGraphSettings(CSession& test);
    void SetStatus(unsigned int nString);
    // While a save writes, the wait cursor and "Saving..." are shown.
    void ShowSaving(bool shown);
    // Tells or asks the user something during a save: what shows the save
    // is put away meanwhile, and shown again afterwards.
    void TellDuringSave(const std::function<void()>& tell);

    CMainFrame& m_frame;
    CMainAppApp& m_app;
    std::unique_ptr<CWaitCursor> m_pSavingWait; // while a save shows itself
};
