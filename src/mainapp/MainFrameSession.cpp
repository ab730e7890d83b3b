// The main window's current test: closing it, attaching a test to the window
// and its views, and making a new test from a test setup.

#include "mainapp/MainFrame.h"
#include "mainapp/TestRunState.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/RefusalQuestion.h"
#include "mainapp/ReportedHandler.h"
#include "mainapp/TestFile.h"
#include "ordovan/Process.h"
#include "ordovan/Session.h"
#include "ordovan/TestSetup.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "persist/Exception.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/GraphSettings.h"
#include "support/ReceiverStateRecord.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QCheckBox>
#include <QStatusBar>

#include <array>
#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
// "Test Setup", "Z3107K"
constexpr unsigned int IDS_TEST_SETUP = 387;
constexpr unsigned int IDS_CAPTION_NAME = 621;
// "Done"
// "Test data has been modified since the last save. \nDo you want to save the changes?"
constexpr unsigned int IDS_SAVE_CHANGES = 4824;
// The test is unchanged, but its file no longer holds what was saved: "The
// test file %1 is no longer there: it was removed or moved after this test
// was last saved." and "The test file %1 no longer holds what this test last
// saved into it: another program changed it or put another file in its place
// after the last save.", each followed by "Do you want to save the test?"
constexpr unsigned int IDS_SAVED_FILE_GONE = 11253;
constexpr unsigned int IDS_SAVED_FILE_CHANGED = 11254;
// "Error:\n", "An error occurred."
// "Loading Test Setup..."
constexpr unsigned int IDS_LOADING_SETUP = 4838;

constexpr const char* CAPTION_PATTERN = " - %1 [%3: %2]";
// The setup view's pages shown for an attached test, the "Test Setups" page
// last so that it stays in front: "Test Header", "Show Setup", "Test Setups".
constexpr std::array<unsigned int, 3> ATTACHED_SETUP_PAGES = {904, 383, 349};
} // namespace

bool CMainFrame::OnCommand(unsigned int nId)
{
    if (!m_pApp)
        return false;
    // A command its rule disables does nothing, whatever reached it (a key,
    // a button not yet greyed, a control's signal, the outlook bar); while a
    // run is active the user is told why.
    if (!m_commands.bEnabledNow(nId))
    {
        if (nTestRunState(*this) != RUN_IDLE)
            WarningMessage(CSession::IDS_TEST_RUNNING, this);
        UpdateCommandStates();
        return true;
    }
    // A command leaves the node being edited in the setup pane: its edits
    // are stored first; a refusal keeps the user there. Exit closes the
    // window, which stores them itself.
    if (nId != ID_APP_EXIT && m_pSwapView && m_pSwapView->GetActiveView() == m_pSetupPane &&
        m_pSetupView && !m_pSetupView->bUpdateObject())
        return true;
    bool bHandled = true;
    // A failure ends the command with one message at most (a receiver's
    // has been told by the receiver), and the program goes on.
    reported_handler::Run(this,
                          [&]
                          {
                              if (nId >= CMainAppApp::ID_FILE_MRU_FIRST &&
                                  nId <= CMainAppApp::ID_FILE_MRU_LAST)
                              {
                                  // An entry can be chosen only while it is
                                  // offered (see the File menu).
                                  if (bRecentFilesOffered())
                                      bHandled = m_pApp->OnOpenRecentFile(nId);
                              }
                              else
                                  bHandled = m_commands.bRun(nId);
                          });
    // What the command changed (the test, its undo entries, the pane shown)
    // shows on the tool bars at once, as on the menus when they open.
    UpdateCommandStates();
    return bHandled;
}

void CMainFrame::AddSessionCommands()
{
    if (!m_pApp)
        return;
    // The test of a run is not replaced (greyed too).
    m_commands.Add(
        ID_FILE_NEW,
        [this]
        {
            if (!bRefuseWhenNotIdle())
                NewTestFromSetup(true);
        },
        [this](CCmdUI& cmd) { EnableIfIdle(cmd); });
}

bool CMainFrame::bRecentFilesOffered() const
{
    // Opening a test replaces the one a run works on: only while idle, as
    // the Open command.
    return nTestRunState(*this) == RUN_IDLE;
}

void CMainFrame::RefreshSetupSummary()
{
    if (!m_pSetupSummary)
        return;
    m_pSetupSummary->Update();
    if (m_pSetupSummary->bGetCheckShowAlways())
        m_pSetupSummary->DisplayWindow();
}

void CMainFrame::SetStatusText(const CString& text)
{
    statusBar()->showMessage(QString::fromStdString(text.str()));
}

void CMainFrame::SetTuneChecksFrom(const CSession& session)
{
    const CTuneSettings& tune = session.GetTuneSettings();
    SetTuneCheck(tune.m_lTune != 0);
    SetDemodCheck(tune.m_nDemod != DEMOD_OFF && tune.m_nDemod != DEMOD_NOT_SET);
    if (m_btnDemod)
        m_btnDemod->setEnabled(bGetTuneCheck());
}

CString CMainFrame::sMakeCaption(const CString& testName, const CString& setupName)
{
    const std::string& name = testName.str();
    const size_t cut = name.find_last_of("/\\");
    const std::array<std::string, 3> values = {
        cut == std::string::npos ? name : name.substr(cut + 1), setupName.str(),
        LexLoadString(IDS_TEST_SETUP).str()};
    // Each placeholder is replaced at its first place in the pattern only, so
    // a name holding "%2" is shown as it is.
    const std::string pattern = CAPTION_PATTERN;
    std::array<size_t, 3> at{};
    for (size_t i = 0; i < values.size(); ++i)
        at[i] = pattern.find("%" + std::to_string(i + 1));
    std::string caption = LexLoadString(IDS_CAPTION_NAME).str();
    for (size_t pos = 0; pos < pattern.size();)
    {
        size_t which = 0;
        while (which < at.size() && at[which] != pos)
            ++which;
        if (which < at.size())
        {
            caption += values[which];
            pos += 2;
        }
        else
            caption += pattern[pos++];
    }
    return caption;
}

bool CMainFrame::SaveTestFile(bool bSaveAs)
{
    return m_pApp && m_pApp->GetShellDialogs().bSaveTestFile(*this, bSaveAs);
}

bool CMainFrame::bAskToSaveChanges()
{
    return !bIsTestModified() || bAskAndSave();
}

bool CMainFrame::bIsTestModified() const
{
    // Asked of the whole test, its interactive processes with what they hold
    // (a process's band and receiver states, its settings), so that a value
    // a dialog stored anywhere in them is not closed away unasked.
    const CSession* session = m_pApp ? m_pApp->m_pSession : nullptr;
    if (!session)
        return false;
    if (session->IsDirty(true))
        return true;
    // The test's file is no longer what was saved into it (another file
    // renamed or written over it, or it was removed or moved): what was
    // saved may live only in the file this program still has open.
    CTestFile* file = m_pApp->m_pTestFile.get();
    try
    {
        return file && file->bChangedOutside();
    }
    catch (const CException&)
    {
        // Its file as last saved could not be opened again to be compared:
        // asked about, and a save tells why it fails.
        return true;
    }
}

unsigned int CMainFrame::nSaveQuestion() const
{
    // A test the user changed is asked about as such, whatever happened to
    // its file; an unchanged one only because of what happened to its file.
    const CSession* session = m_pApp ? m_pApp->m_pSession : nullptr;
    if (!session || session->IsDirty(true))
        return IDS_SAVE_CHANGES;
    std::error_code error;
    const bool there = std::filesystem::exists(m_sTestFilePath.str(), error);
    return there || error ? IDS_SAVED_FILE_CHANGED : IDS_SAVED_FILE_GONE;
}

bool CMainFrame::bMayClose()
{
    // A run is stopped first: the test is saved, as the user answers, only
    // once nothing changes it any more.
    if (m_onClose && nTestRunState(*this) != RUN_IDLE)
        m_onClose();
    // The node being edited in the setup pane: its edits are stored first.
    // A value the pane refuses never locks the window: the user may close
    // without it or go back to the field.
    const bool bSetupShown = m_pSwapView && m_pSwapView->GetActiveView() == m_pSetupPane;
    if (bSetupShown && m_pSetupView)
    {
        CRefusalQuestion question(this);
        const bool bStored = m_pSetupView->bUpdateObject();
        // A No goes back to the pane, whatever the store then made of it.
        if ((!bStored || question.bAsked()) && !question.bCloseWithoutChange())
            return false;
        // Dropped, also when the save question keeps the window open.
        if (!bStored)
            m_pSetupView->DropEdits();
    }
    return !bIsTestModified() || bAskAndSave();
}

bool CMainFrame::bAskAndSave()
{
    CMessageBoxRequest box;
    box.nId = nSaveQuestion();
    box.sText = box.nId == IDS_SAVE_CHANGES ? LexLoadString(IDS_SAVE_CHANGES)
                                            : sGetMessageText(box.nId, m_sTestFilePath.c_str());
    box.nType = MB_YESNOCANCEL | MB_ICONQUESTION;
    box.pParent = this;
    const int answer = user_messages::Get().nMessageBox(box);
    if (answer == IDCANCEL)
        return false;
    return answer != IDYES || SaveTestFile(false);
}

CSignalListView* CMainFrame::pGetSignalListView() const
{
    return dynamic_cast<CSignalListView*>(m_pGraphListView->pGetListPane());
}

void CMainFrame::ShowTestInListPane(CSession* pSession, CListSettings* pSettings)
{
    CSignalListView* list = pGetSignalListView();
    if (!list)
        return;
    list->Display(pSession->pGetSignalList());
    if (pSettings)
        list->SetSettings(*pSettings);
}

void CMainFrame::ClearListPane()
{
    if (CSignalListView* list = pGetSignalListView())
    {
        list->RemoveAllSignals();
        list->Display(nullptr);
    }
}

void CMainFrame::CloseTest()
{
    if (!m_pApp)
        return;
    // The setup view lets go of the test and the tree pair before they go.
    if (m_pSetupView)
        m_pSetupView->Display(nullptr, nullptr, nullptr, IDH_TEST_SETUPS);
    if (m_pApp->m_pSession)
    {
        CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
        graph->HideAllSubsets();
        graph->RefreshTraces();
        ClearListPane();
    }
    m_pApp->DeleteTestObjects();
}

void CMainFrame::ApplyListSettings(CSession* pSession)
{
    auto* process = dynamic_cast<CListSettingsProcess*>(pSession->pGetInteractiveRosteless());
    CListSettings* settings = process ? &process->GetListSettings() : nullptr;
    if (settings)
        settings->m_bNoChange = false;
    ShowTestInListPane(pSession, settings);
    if (!settings)
        return;
    m_bHighlightMarkers = settings->m_bHighLightMarkers;
    m_bAmpMarkers = settings->m_bAmpMarkers;
    settings->m_bNoChange = true;
    m_pApp->m_options.m_eAmpUnit = settings->m_nAmpUnit;
    m_pApp->m_options.m_eFreqUnit = settings->m_nFreqUnit;
}

void CMainFrame::ApplyGraphSettings(CSession* pSession)
{
    auto* process = dynamic_cast<CGraphSettingsProcess*>(pSession->pGetInteractiveGraphProcess());
    if (!process)
        return;
    m_pGraphListView->pGetGraphView()->SetGraphSettings(
        *GraphSettingsSynUnits(&process->GetGraphSettings()));
}

void CMainFrame::AttachSession(CSession* pSession)
{
    if (!m_pApp || !pSession)
        return;
    if (!m_pApp->m_pResourceDB || !m_pApp->m_pResources)
        m_pApp->OpenResourceDatabase();
    pSession->SetResources(m_pApp->m_pResources);
    pSession->SetResourcesAndSetup(m_pApp->m_pTreeNodePair);
    setWindowTitle(QString::fromStdString(
        sMakeCaption(pSession->sGetTestName(), pSession->sGetSetupName()).str()));
    pSession->SetMainFrame(this);
    pSession->AddView(this);
    // The units first: the graph's range is converted into them.
    ApplyListSettings(pSession);
    ApplyGraphSettings(pSession);
    if (m_pSetupView)
    {
        for (unsigned int key : ATTACHED_SETUP_PAGES)
            m_pSetupView->Display(pSession, m_pApp->m_pResources, m_pApp->m_pTreeNodePair, key);
    }
    FillActivePathCombo();
    FillRunSelectionCombo();
}

CSession* CMainFrame::pBuildTestFromChosenSetup()
{
    CMainAppApp& app = *m_pApp;
    CTreeNode* setups = nullptr;
    {
        CWaitCursor wait;
        try
        {
            setups = app.m_pResources->pGetTestSetups();
        }
        catch (const CException& e)
        {
            ExceptionMessage(mainapp_texts::IDS_ERROR, &e, this);
        }
    }
    CTestSetup* setup = app.GetShellDialogs().pChooseNewSetup(setups, m_sSetupFolderPath);
    if (!setup)
        return nullptr;

    SetStatusText(LexLoadString(IDS_LOADING_SETUP));
    auto session = std::make_unique<CSession>(false);
    session->SetEquipment(pCreateDefaultTestEquipment());
    session->SetResources(app.m_pResources);
    if (CUndoManager* undo = session->pGetUndoMgr())
        undo->SetStackCapacity(app.m_options.m_nUndoStackSize);
    try
    {
        session->RestoreTestSetup(setup);
    }
    catch (const CException& e)
    {
        // The test is used as far as the setup filled it.
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, this);
    }
    session->SetDirty(false, true);
    return session.release();
}

bool CMainFrame::NewTestFromSetup(bool bAskSave)
{
    if (!m_pApp)
        return false;
    CMainAppApp& app = *m_pApp;
    try
    {
        if (bAskSave)
        {
            if (!bAskToSaveChanges())
                return false;
        }
        else if (app.m_pSession)
            app.m_pSession->SetDirty(false, true);
        if (!app.m_pResourceDB || !app.m_pResources)
            app.OpenResourceDatabase();
        if (!app.m_pResources)
            return false;

        std::unique_ptr<CSession> session(pBuildTestFromChosenSetup());
        if (!session)
            return false;
        CWaitCursor wait;
        CloseTest();
        app.m_pSession = session.release();
        app.NewTreeNodePair();
        AttachSession(app.m_pSession);
        SetStatusText(LexLoadString(mainapp_texts::IDS_DONE));
        RefreshSetupSummary();
        SetTuneChecksFrom(*app.m_pSession);
        return true;
    }
    catch (const CException& e)
    {
        SetStatusText(CString());
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, this);
    }
    catch (const std::exception&)
    {
        SetStatusText(CString());
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, this);
    }
    return false;
}
