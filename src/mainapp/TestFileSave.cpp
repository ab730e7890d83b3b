// The save of the current test: in place into its open database, or whole
// into a new file that replaces the target only once it is complete; whole
// also when the file at the test's path is no longer what the open database
// last read or wrote.

#include "mainapp/TestFileCommands.h"

#include "lexicon/Lexicon.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ReaderWait.h"
#include "mainapp/TestFile.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Exception.h"
#include "persist/MadeFile.h"
#include "platform/OleDateTime.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace
{
// "Error:\n", "An error occurred."
// "Saving...", "Done"
// "The test file %1 is no longer the file this test was opened from ..."
constexpr unsigned int IDS_FILE_LOST = 11240;
// The same, another file in its place: "... Do you want to replace that file
// with this test?"
constexpr unsigned int IDS_FILE_REPLACED = 11241;
// "The test was not saved, and the file %1 was left as it is. ..."
constexpr unsigned int IDS_REPLACED_FILE_KEPT = 11242;
// "The test could not be saved to %1."
constexpr unsigned int IDS_NOT_SAVED_TO = 11248;
// "Another program is reading the test file %1, so this save could not yet
// be written into the file itself ..."
constexpr unsigned int IDS_SAVE_KEPT_BESIDE = 11249;
// "The test was not saved: another program kept reading the test file %1.
// ..."
constexpr unsigned int IDS_READER_KEPT_FILE = 11251;
// "The test file %1 is no longer there, and its folder cannot take the file
// anew: %2. ..."
constexpr unsigned int IDS_FOLDER_NOT_WRITABLE = 11252;
// "The test was saved to %1. Not everything after that went through: ..."
constexpr unsigned int IDS_SAVED_BUT = 11255;

// The test's saving flag, set while it lives.
class SavingFlag
{
public:
    explicit SavingFlag(CSession& test) : m_test(test) { m_test.SavingTest(true); }
    ~SavingFlag() { m_test.SavingTest(false); }
    SavingFlag(const SavingFlag&) = delete;
    SavingFlag& operator=(const SavingFlag&) = delete;

private:
    CSession& m_test;
};

// The name of the file at path, without its folder; empty for no path.
CString sFileNameOf(const CString& path)
{
    return CString(std::filesystem::path(path.str()).filename().string());
}

// Why a new file cannot be made at path (its folder missing or not
// writable); empty when it can.
CString sUnwritableFolder(const CString& path)
{
    std::filesystem::path folder = std::filesystem::path(path.str()).parent_path();
    if (folder.empty())
        folder = ".";
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return CString();
    return CString(std::strerror(errno));
}
} // namespace

void CTestFileCommands::ReportSaveFailure(const CString& path, const CException& e)
{
    // The file, then what failed, once: the failures alone, not the parts of
    // the test that met them.
    const auto* failed = dynamic_cast<const CEMCException*>(&e);
    CString what =
        failed && !failed->sGetFailures().IsEmpty() ? failed->sGetFailures() : CString(e.what());
    const std::runtime_error failure(
        (sGetMessageText(IDS_NOT_SAVED_TO, path.c_str()) + "\n" + what.TrimRight()).str());
    TellDuringSave([&] { ExceptionMessage(mainapp_texts::IDS_ERROR, &failure, &m_frame); });
}

void CTestFileCommands::ShowSaving(bool shown)
{
    if (shown)
    {
        if (!m_pSavingWait)
            m_pSavingWait = std::make_unique<CWaitCursor>();
        SetStatus(mainapp_texts::IDS_SAVING);
        return;
    }
    m_pSavingWait.reset();
    SetStatus(0);
}

void CTestFileCommands::TellDuringSave(const std::function<void()>& tell)
{
    // Nothing of the save is shown while the user reads or answers.
    const bool shown = m_pSavingWait != nullptr;
    ShowSaving(false);
    tell();
    if (shown)
        ShowSaving(true);
}

bool CTestFileCommands::SaveTestFile(bool bSaveAs)
{
    CSession* test = m_app.m_pSession;
    if (!test)
        return false;
    SavingFlag saving(*test);
    // However the save ends, the wait cursor and "Saving..." go with it.
    struct HideSaving
    {
        CTestFileCommands& commands;
        ~HideSaving()
        {
            if (commands.m_pSavingWait)
                commands.ShowSaving(false);
        }
    } hideSaving{*this};
    const CString oldName = test->sGetTestName();
    // A save that did not go through: the test keeps its name and stays
    // modified, and nothing of the save is shown any more.
    const auto keepModified = [&]
    {
        test->SetTestName(oldName);
        test->SetDirty(true, false);
        ShowSaving(false);
    };
    try
    {
        // A run is held still from before the write until the test is
        // marked: a paused run's prompt answered during the wait for another
        // program's read resumes it only once the save has ended, so nothing
        // the run changes falls between the rows written and the marks.
        const CSession::CRunHold still = test->HoldRunStillForSave();
        bool askFile = bSaveAs || !m_app.m_pTestFile;
        CString path = m_frame.sGetTestFilePath();
        // A plain Save of a test that has a path but no file any more (a
        // save of its lost file failed) asks for a place, the test's file
        // name filled in.
        if (askFile && !bAskSaveFile(path, bSaveAs ? CString() : sFileNameOf(path)))
            return false;
        const LostFile lostFile = askFile ? LostFile::NONE : eReleaseLostFile(path);
        if (lostFile == LostFile::KEPT)
        {
            test->SetDirty(true, false);
            return false;
        }
        bool lost = lostFile == LostFile::RELEASED || lostFile == LostFile::UNWRITABLE;
        ShowSaving(true);

        CopyGraphSettings(*test);
        test->SetModifiedDateTime(COleDateTime::GetCurrentTime());
        // The name is stored with the test; it is given back when the write
        // fails.
        test->SetTestName(path);
        bool written = false;
        // A path whose folder cannot take the file goes straight to another
        // place (below).
        if (lostFile != LostFile::UNWRITABLE)
            written =
                askFile || lost ? bWriteWholeTest(*test, path) : bWriteInPlace(*test, path, lost);
        // The path of a lost file that takes no new file: another place.
        if (!written && lost)
        {
            askFile = true;
            written = bWriteWholeElsewhere(*test, path);
        }
        if (!written)
        {
            keepModified();
            return false;
        }
        if (askFile)
            m_app.AddToRecentFileList(path);
        m_frame.SetTestFilePath(path);
        // The committed save left clean what it wrote, and only that:
        // anything changed after its row was written stays modified.
        ShowSaving(false);
        UpdateTitle();
        SetStatus(mainapp_texts::IDS_DONE);
        // The file went in place whole; what did not work after that is
        // told once, the test saved.
        if (const CString notDone = m_app.m_pTestFile->sTakeNotDone(); !notDone.IsEmpty())
            WarningMessage(IDS_SAVED_BUT, &m_frame, path.c_str(), notDone.c_str());
        return true;
    }
    catch (const CException& e)
    {
        keepModified();
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
    }
    catch (const std::exception&)
    {
        keepModified();
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, &m_frame);
    }
    return false;
}

bool CTestFileCommands::bWriteInPlace(CSession& test, const CString& path, bool& lost)
{
    std::unique_ptr<CException> failure;
    CTestFile::IN_PLACE result = CTestFile::IN_PLACE::FAILED;
    {
        // The wait, and its dialog, end with the commit: nothing of them is
        // on the screen when the user is told how it went.
        CReaderWait readerWait(&m_frame, path, ReaderWaitBound());
        result = m_app.m_pTestFile->eSaveInPlace([&](CDB& db) { WriteTest(test, db); }, readerWait,
                                                 failure);
    }
    switch (result)
    {
    case CTestFile::IN_PLACE::SAVED:
        return true;
    case CTestFile::IN_PLACE::CHANGED:
    {
        // It goes the way of a lost file, as one found before the write: a
        // path whose folder takes no new file goes to another place.
        const LostFile released = eReleaseLostFile(path);
        if (released == LostFile::KEPT)
            return false;
        lost = true;
        return released == LostFile::RELEASED && bWriteWholeTest(test, path);
    }
    case CTestFile::IN_PLACE::WAITED_OUT:
        TellDuringSave([&] { WarningMessage(IDS_READER_KEPT_FILE, &m_frame, path.c_str()); });
        return false;
    case CTestFile::IN_PLACE::KEPT_BESIDE:
        TellDuringSave([&] { WarningMessage(IDS_SAVE_KEPT_BESIDE, &m_frame, path.c_str()); });
        return false;
    case CTestFile::IN_PLACE::FAILED:
        break;
    }
    ReportSaveFailure(path, *failure);
    return false;
}

void CTestFileCommands::WriteTest(CSession& test, CDB& db)
{
    CTestFile::WriteTest(test, db);
}

std::chrono::milliseconds CTestFileCommands::ReaderWaitBound() const
{
    return CReaderWait::BOUND;
}

bool CTestFileCommands::bAskSaveFile(CString& path, const CString& name) const
{
    FILE_DIALOG dialog =
        TestFileDialog(false, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT);
    dialog.sFileName = name;
    // A name that a save of it which never ended left reserved is the
    // save's to take, never a file of the user's to ask about.
    dialog.pReplacedUnasked = &CMadeFile::bIsLeftReservation;
    return GetFileDialogs().bAskFile(dialog, path);
}

bool CTestFileCommands::bWriteWholeElsewhere(CSession& test, CString& path)
{
    const bool shown = m_pSavingWait != nullptr;
    ShowSaving(false);
    // The test keeps its name in the new place unless the user changes it.
    if (!bAskSaveFile(path, sFileNameOf(path)))
        return false;
    if (shown)
        ShowSaving(true);
    test.SetTestName(path);
    return bWriteWholeTest(test, path);
}

CTestFileCommands::LostFile CTestFileCommands::eReleaseLostFile(const CString& path)
{
    CTestFile& file = *m_app.m_pTestFile;
    // Removed, moved, another file put there or written over in place by
    // another program: writing into the open database would lose the test
    // or mix it with what is there now. The file a whole save put in place
    // and could not open again is this program's own while it is that file.
    if (!file.bChangedOutside())
        return LostFile::NONE;
    // Another file at the path is the user's: it is replaced only when the
    // user says so, as Save As asks before it replaces a file. A path whose
    // folder cannot take a new file is said to be so before anything is
    // promised.
    std::error_code error;
    const bool there = std::filesystem::exists(path.str(), error);
    const CString unwritable = there ? CString() : sUnwritableFolder(path);
    if (!unwritable.IsEmpty())
        TellDuringSave(
            [&] {
                WarningMessage(IDS_FOLDER_NOT_WRITABLE, &m_frame, path.c_str(), unwritable.c_str());
            });
    else if (there)
    {
        CMessageBoxRequest box;
        box.sText = sGetMessageText(IDS_FILE_REPLACED, path.c_str());
        box.nType = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
        box.nId = IDS_FILE_REPLACED;
        box.pParent = &m_frame;
        bool replace = false;
        TellDuringSave([&] { replace = user_messages::Get().nMessageBox(box) == IDYES; });
        if (!replace)
        {
            TellDuringSave([&] { WarningMessage(IDS_REPLACED_FILE_KEPT, &m_frame, path.c_str()); });
            return LostFile::KEPT;
        }
    }
    else
        TellDuringSave([&] { WarningMessage(IDS_FILE_LOST, &m_frame, path.c_str()); });
    file.ReleaseChanged();
    return unwritable.IsEmpty() ? LostFile::RELEASED : LostFile::UNWRITABLE;
}

bool CTestFileCommands::bWriteWholeTest(CSession& test, const CString& path)
{
    std::unique_ptr<CException> failure;
    std::unique_ptr<CTestFile> file = CTestFile::SaveWhole(
        m_app.m_pTestFile, test, path, [&](CDB& db) { WriteTest(test, db); }, failure);
    if (!file)
    {
        ReportSaveFailure(path, *failure);
        return false;
    }
    m_app.m_pTestFile = std::move(file);
    return true;
}
