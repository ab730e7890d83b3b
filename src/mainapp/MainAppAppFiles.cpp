// The application's resource library and test files: opening or creating the
// library, opening a test file with its lock and reconciling the test's
// embedded resources with the library, and the recent-file entries.

#include "mainapp/MainAppApp.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/TestFile.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "persist/DB.h"
#include "persist/Exception.h"
#include "persist/RecordLock.h"
#include "support/ReceiverStateRecord.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/DefaultTrees.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
constexpr const char* DEFAULT_RESOURCE_FILE = "Resources.rdb";
// "Error:\n"
// "An error occurred."
// "Loading System Resources...", "Loading Test...", "Ready"
constexpr unsigned int IDS_LOADING_RESOURCES = 4835;
constexpr unsigned int IDS_LOADING_TEST = 4836;
constexpr unsigned int IDS_READY = 4837;
// "Test Settings Mismatch" and the question put with it.
constexpr unsigned int IDS_MISMATCH_PROMPT = 4905;
// "Database in use by another user . . . Failed to lock the database for exclusive use. Try again."
constexpr unsigned int IDS_DATABASE_LOCKED = 4922;

bool bFileIsMissing(const CString& path)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::path(path.str()), error);
    return !exists && !error;
}

} // namespace

QWidget* CMainAppApp::pGetMainWidget() const
{
    return m_pMainFrame.get();
}

void CMainAppApp::DeleteTestObjects()
{
    // The pair first: it is the owner of the test it shows.
    delete m_pTreeNodePair;
    m_pTreeNodePair = nullptr;
    delete m_pSession;
    m_pSession = nullptr;
    m_pTestFile.reset();
}

void CMainAppApp::DetachResources()
{
    if (m_pSession)
    {
        m_pSession->SetResourcesAndSetup(nullptr);
        m_pSession->SetResources(nullptr);
    }
    delete m_pTreeNodePair;
    m_pTreeNodePair = nullptr;
    delete m_pResources;
    m_pResources = nullptr;
}

void CMainAppApp::NewTreeNodePair()
{
    m_pTreeNodePair = new CTreeNodePair(true);
    m_pTreeNodePair->SetFirst(m_pResources);
    m_pTreeNodePair->SetSecond(m_pSession);
}

void CMainAppApp::LinkResources()
{
    if (m_pSession)
        m_pSession->SetResources(m_pResources);
    NewTreeNodePair();
    if (m_pSession)
        m_pSession->SetResourcesAndSetup(m_pTreeNodePair);
}

void CMainAppApp::OpenResourceDatabase()
{
    // The library an active run reads through the test's links is neither
    // opened nor replaced under it: the run keeps what it started with.
    if (m_pSession && !m_pSession->bMayEdit())
        return;
    if (!m_pResourceDB)
        m_pResourceDB = new CDB();
    CString& file = m_options.m_sResourceFile;
    file.TrimLeft();
    file.TrimRight();
    if (file.IsEmpty())
        file = DEFAULT_RESOURCE_FILE;
    // A blank option names the default file: it is compared too, so that a
    // library of another file is never kept over the default file.
    if (m_pResources && m_pResourceDB->sGetDBName() == file)
        return;
    CMainFrame* frame = m_pMainFrame.get();
    // The setup view lets go of the library and the tree pair before they go.
    if (frame)
        frame->ShowSetupHelpView(nullptr);
    DetachResources();

    if (frame)
        frame->SetStatusText(LexLoadString(IDS_LOADING_RESOURCES));
    auto fail = [&](const CException& e)
    {
        m_pResourceDB->Close();
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, pGetMainWidget());
        if (frame)
            frame->SetStatusText(CString());
    };
    std::unique_ptr<CException> openFailure;
    try
    {
        m_pResourceDB->Open(file);
    }
    catch (const CException& e)
    {
        openFailure = e.Clone();
    }
    // Only a missing library is made anew: a file that exists but does not
    // open (held, damaged, another version) is the user's and stays as it is.
    if (openFailure && !bFileIsMissing(file))
    {
        fail(*openFailure);
        return;
    }
    try
    {
        if (!openFailure)
        {
            auto library = std::make_unique<CMeasurementResources>(false);
            library->SetInMemory(false);
            library->SetOID(m_pResourceDB->GetRootOID());
            library->Restore(m_pResourceDB, false, true);
            m_pResources = library.release();
        }
        else
        {
            m_pResourceDB->Create(file, false);
            std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
            // The first save makes the library the file's root and attaches
            // the file, which from then on is written through the library's
            // one write only.
            library->Save(m_pResourceDB, true, true);
            m_pResources = library.release();
        }
    }
    catch (const CException& e)
    {
        fail(e);
        return;
    }
    LinkResources();
    if (frame)
    {
        frame->ShowSetupHelpView(m_pResources);
        frame->SetStatusText(LexLoadString(IDS_READY));
    }
}

void CMainAppApp::ReconcileResources(CSession* pSession)
{
    // The test is compared with the library as stored now, another
    // program's changes included.
    if (m_pResources)
        m_pResources->TakeOutsideChanges();
    std::vector<CString> mismatchNames;
    std::vector<CTreeNode*> mismatchNodes;
    std::vector<CString> orphanNames;
    std::vector<CTreeNode*> orphanNodes;
    pSession->FindMismatchingResources(m_pResources, mismatchNames, mismatchNodes, orphanNames,
                                       orphanNodes);
    // Copies equal to the library's were let go for links to it: the test
    // holds what its file holds, and counts as not modified. Only an answer
    // that takes the library's data in place of the test's changes it.
    pSession->SetDirty(false, true);
    if (!mismatchNames.empty())
    {
        std::vector<bool> checked;
        if (m_pDialogs->bSelectStrings(pGetMainWidget(),
                                       LexLoadString(mainapp_texts::IDS_MISMATCH_CAPTION),
                                       LexLoadString(IDS_MISMATCH_PROMPT), mismatchNames, checked))
        {
            std::vector<CString> keptNames;
            std::vector<CTreeNode*> keptNodes;
            for (size_t i = 0; i < mismatchNames.size(); ++i)
                if (i < checked.size() && checked[i])
                {
                    keptNames.push_back(mismatchNames[i]);
                    keptNodes.push_back(mismatchNodes[i]);
                }
            mismatchNames.swap(keptNames);
            mismatchNodes.swap(keptNodes);
        }
        if (!mismatchNames.empty())
            pSession->DiscardEmbeddedResources(mismatchNames, mismatchNodes);
    }
    if (!orphanNames.empty())
    {
        // The test's own resources move into the library and the test links
        // them there: what it holds stays the same.
        const bool changed = pSession->IsDirty(true);
        pSession->CopyResourcesToLibrary(m_pResources, orphanNames, orphanNodes);
        pSession->DiscardEmbeddedResources(orphanNames, orphanNodes);
        if (!changed)
            pSession->SetDirty(false, true);
    }
}

CSession* CMainAppApp::OpenTestFile(const CString& path)
{
    CMainFrame* frame = m_pMainFrame.get();
    auto status = [frame](const CString& text)
    {
        if (frame)
            frame->SetStatusText(text);
    };
    auto wait = std::make_unique<CWaitCursor>();
    status(LexLoadString(IDS_LOADING_TEST));
    // The current test's own file, opened to go back to what was saved: it
    // lets go of the path first (its hold on the test would refuse the open
    // as another user's), keeping what it knows of the file, and takes it
    // back when the open fails.
    CTestFile::CHandover ownFile(m_pTestFile.get(), path);
    const auto takeOwnFileBack = [&]
    {
        try
        {
            ownFile.TakeBack(m_pSession, m_pSession ? m_pSession->GetOID() : COID());
        }
        catch (const CException& e)
        {
            ExceptionMessage(mainapp_texts::IDS_ERROR, &e, pGetMainWidget());
        }
    };
    std::unique_ptr<CTestFile> file;
    std::unique_ptr<CSession> session;
    try
    {
        file = CTestFile::Open(path);
        CDB* db = &file->GetDB();
        session = std::make_unique<CSession>(false);
        session->SetInMemory(false);
        session->SetResources(m_pResources);
        if (CUndoManager* undo = session->pGetUndoMgr())
            undo->SetStackCapacity(m_options.m_nUndoStackSize);
        session->SetOID(db->GetRootOID());
        // A partly restored test never replaces the current one.
        session->Restore(db, true, false);
        if (!session->IsLocked(db))
        {
            file.reset();
            takeOwnFileBack();
            wait.reset();
            status(CString());
            CMessageBoxRequest box;
            box.sText = CString::Formatted("%u :", IDS_DATABASE_LOCKED) +
                        LexLoadString(IDS_DATABASE_LOCKED);
            box.nType = MB_OK | MB_ICONSTOP;
            box.nId = IDS_DATABASE_LOCKED;
            box.pParent = pGetMainWidget();
            user_messages::Get().nMessageBox(box);
            return nullptr;
        }
        file->TakeAsOwn();
        session->SetTestName(path);
        CTuneSettings tune = session->GetTuneSettings();
        tune.m_lTune = 0;
        tune.m_nDemod = DEMOD_OFF;
        session->SetTuneSettings(tune);
        session->SetDirty(false, true);
    }
    catch (const CException& e)
    {
        // The test leaves before its file.
        session.reset();
        file.reset();
        takeOwnFileBack();
        wait.reset();
        status(CString());
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, pGetMainWidget());
        return nullptr;
    }
    catch (const std::exception&)
    {
        session.reset();
        file.reset();
        takeOwnFileBack();
        wait.reset();
        status(CString());
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, pGetMainWidget());
        return nullptr;
    }

    if (frame)
        frame->CloseTest();
    DeleteTestObjects();
    m_pTestFile = std::move(file);
    m_pSession = session.release();
    if (m_pResources)
        ReconcileResources(m_pSession);
    NewTreeNodePair();
    if (frame)
        frame->AttachSession(m_pSession);
    AddToRecentFileList(path);
    wait.reset();
    status(LexLoadString(IDS_READY));
    if (frame)
        frame->SetTuneChecksFrom(*m_pSession);
    return m_pSession;
}

void CMainAppApp::AddToRecentFileList(const CString& path)
{
    // A list the profile did not take is still shown for this run.
    m_recentFiles.Add(path);
}

bool CMainAppApp::OnOpenRecentFile(unsigned int nId)
{
    const unsigned int index = nId - ID_FILE_MRU_FIRST;
    if (nId < ID_FILE_MRU_FIRST || index >= GetRecentFiles().size())
        return true;
    try
    {
        const CString path = GetRecentFiles()[index];
        // The entry of the test that is open already: it stays as it is
        // (opening its file a second time would find it held, by this
        // program).
        std::error_code error;
        if (m_pTestFile && m_pTestFile->IsOpen() &&
            std::filesystem::equivalent(
                std::filesystem::path(path.str()),
                std::filesystem::path(m_pTestFile->GetDB().sGetDBName().str()), error))
            return true;
        if (m_pMainFrame && !m_pMainFrame->bAskToSaveChanges())
            return true;
        // The window's file path follows only a test that opened: a failed
        // open leaves the current test's name and path as they were.
        if (OpenTestFile(path))
        {
            if (m_pMainFrame)
                m_pMainFrame->SetTestFilePath(path);
        }
        else
            m_recentFiles.Remove(path);
    }
    catch (const std::exception&)
    {
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, pGetMainWidget());
    }
    return true;
}
