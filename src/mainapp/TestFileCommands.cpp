// The test file commands: opening, the title, the setups and the page set-up.
// The save itself is in TestFileSave.cpp, Import Traces in
// TestFileImport.cpp.

#include "mainapp/TestFileCommands.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp/CommandMap.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Session.h"
#include "ordovan/TestSetup.h"
#include "persist/Exception.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/GraphSettings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/setup/SetupChooser.h"

#include <QStatusBar>

#include <memory>
#include <vector>

namespace
{
// "Test Files"
constexpr unsigned int IDS_TEST_FILES = 568;
// "Error:\n", "An error occurred."
// "Saving...", "Done"
// "Test Settings Mismatch" and the explanation of its ticks.
constexpr unsigned int IDS_MISMATCH_EXPLANATION = 4906;
} // namespace

CTestFileCommands::CTestFileCommands(CMainFrame& frame, CMainAppApp& app)
    : m_frame(frame), m_app(app)
{
}

// Each command is registered with a handler and an update rule: Open, Import Traces, Save Setup
// and Manage Setups use the idle rule, and Save, Save As and Page Setup use the not-running rule.
void CTestFileCommands::AddCommands(CCommandMap& commands)
{
    // Both rules capture this, so the command map must not run them after this object is
    // destroyed.
    const auto idle = [this](CCmdUI& cmd) { m_frame.EnableIfIdle(cmd); };
    const auto notRunning = [this](CCmdUI& cmd) { m_frame.EnableIfNotRunning(cmd); };
    commands.Add(
        ID_TEST_OPEN, [this] { OnTestOpen(); }, idle);
    commands.Add(
        ID_IMPORT_TRACES, [this] { OnImportTraces(); }, idle);
    commands.Add(
        ID_TEST_SAVE, [this] { OnTestSave(); }, notRunning);
    commands.Add(
        ID_TEST_SAVE_AS, [this] { OnTestSaveAs(); }, notRunning);
    // Save Setup moves and copies the test's resources before it writes the
    // setup: not while a run, paused or not, reads them.
    commands.Add(
        ID_SAVE_SETUP, [this] { OnSaveSetup(); }, idle);
    commands.Add(
        ID_PAGE_SETUP, [this] { OnPageSetup(); }, notRunning);
    // Managing the stored setups reads and changes the library the test's
    // links name: not while a run, paused or not, reads them.
    commands.Add(
        ID_MANAGE_SETUPS, [this] { OnManageSetups(); }, idle);
}

FILE_DIALOG CTestFileCommands::TestFileDialog(bool bOpen, unsigned long nFlags) const
{
    FILE_DIALOG dialog;
    dialog.bOpen = bOpen;
    dialog.sDefExt = "tdb";
    // The loaded text is followed by the pattern and the double bar that ends the filter list,
    // giving "<text> (*.tdb)|*.tdb||".
    dialog.sFilter = LexLoadString(IDS_TEST_FILES) + " (*.tdb)|*.tdb||";
    dialog.nFlags = nFlags;
    // The dialog starts in the folder the options name at the time of the call, so a changed
    // option takes effect on the next dialog.
    dialog.sInitialFolder = m_app.m_options.m_sTestFilesDirectory;
    return dialog;
}

CTestFileCommands::~CTestFileCommands() = default;

void CTestFileCommands::SetStatus(unsigned int nString)
{
    // Zero clears the status text, and any other value is loaded through the lexicon; for example,
    // SetStatus(0) after a cancelled setup save leaves the status bar empty.
    m_frame.SetStatusText(nString ? LexLoadString(nString) : CString());
}

void CTestFileCommands::UpdateTitle()
{
    const CSession* test = m_app.m_pSession;
    // With no current test the caption stays as it is.
    if (!test)
        return;
    m_frame.setWindowTitle(QString::fromStdString(
        CMainFrame::sMakeCaption(test->sGetTestName(), test->sGetSetupName()).str()));
}

void CTestFileCommands::CopyGraphSettings(CSession& test)
{
    auto* process = dynamic_cast<CGraphSettingsProcess*>(test.pGetInteractiveGraphProcess());
    CCompositeTraceView* graph = m_frame.pGetGraphListView()->pGetGraphView();
    // Nothing is copied unless the test's interactive graph process is a CGraphSettingsProcess and
    // the list view holds a graph view.
    if (!process || !graph)
        return;
    CGraphSettings settings;
    graph->GetGraphSettings(settings);
    process->GetGraphSettings() = settings;
}

void CTestFileCommands::OnTestOpen()
{
    // A test that refuses editing ends the command before any save question or file dialog is
    // shown.
    if (m_app.m_pSession && m_app.m_pSession->bRefuseEdit(CSession::EDIT_TEST, &m_frame))
        return;
    std::unique_ptr<CWaitCursor> wait;
    try
    {
        // Cancel, or a save that did not happen, ends the command.
        if (!m_frame.bAskToSaveChanges())
            return;
        CString path;
        if (!GetFileDialogs().bAskFile(TestFileDialog(true, CFileDialog::OFN_HIDEREADONLY), path))
            return;
        bOpenTestFile(path);
    }
    catch (const CException& e)
    {
        wait.reset();
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
    }
    catch (const std::exception&)
    {
        wait.reset();
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, &m_frame);
    }
}

bool CTestFileCommands::bOpenTestFile(const CString& path)
{
    bool opened = false;
    try
    {
        // The window's path follows only a test that opened: after a failed
        // open the current test keeps its name and file.
        opened = m_app.OpenTestFile(path) != nullptr;
        if (opened)
            m_frame.SetTestFilePath(path);
        // The title and setup summary are refreshed even when OpenTestFile returns null without
        // throwing, so they always show whichever test is current.
        UpdateTitle();
        m_frame.RefreshSetupSummary();
    }
    catch (const CException& e)
    {
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
    }
    catch (const std::exception&)
    {
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, &m_frame);
    }
    return opened;
}

bool CTestFileCommands::bTakeSetupsFolder(CTreeNode*& setups)
{
    // The database is opened again when either pointer is missing, but only the resources decide
    // whether the command can go on.
    if (!m_app.m_pResourceDB || !m_app.m_pResources)
        m_app.OpenResourceDatabase();
    if (!m_app.m_pResources)
        return false;
    CWaitCursor wait;
    try
    {
        // Only CException is caught here; other exceptions reach the caller's own handlers.
        setups = m_app.m_pResources->pGetTestSetups();
    }
    catch (const CException& e)
    {
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
        return false;
    }
    return true;
}

void CTestFileCommands::OnSaveSetup()
{
    CSession* test = m_app.m_pSession;
    if (!test || test->bRefuseEdit(CSession::EDIT_TEST, &m_frame))
        return;
    std::unique_ptr<CWaitCursor> wait;
    try
    {
        CTreeNode* setups = nullptr;
        if (!bTakeSetupsFolder(setups))
            return;
        // The chooser runs before the wait cursor exists, so nothing shows the wait while the user
        // picks or names the setup.
        CTestSetup* setup = setup_chooser::Get().pShowSave(setups, m_frame.m_sSetupFolderPath);
        if (!setup)
            return;

        wait = std::make_unique<CWaitCursor>();
        SetStatus(mainapp_texts::IDS_SAVING);
        // The view's graph settings are copied into the test before the write, so the stored setup
        // carries the current graph layout.
        CopyGraphSettings(*test);
        std::vector<CString> names;
        std::vector<CTreeNode*> nodes;
        std::vector<CString> otherNames;
        std::vector<CTreeNode*> otherNodes;
        // names and nodes come back in step: names[i] belongs to nodes[i], and the loop below
        // keeps that pairing in the split lists.
        test->FindMismatchingResources(m_app.m_pResources, names, nodes, otherNames, otherNodes);
        if (!names.empty())
        {
            std::vector<CString> listed = names;
            // Every entry starts ticked, so accepting the dialog unchanged gives every mismatching
            // resource the library's data.
            std::vector<bool> ticks(names.size(), true);
            if (!GetFileDialogs().bSelectStrings(
                    &m_frame, LexLoadString(mainapp_texts::IDS_MISMATCH_CAPTION),
                    LexLoadString(IDS_MISMATCH_EXPLANATION), listed, &ticks))
            {
                wait.reset();
                SetStatus(0);
                return;
            }
            // Ticked entries take the library's data, the others are copied
            // into the library.
            std::vector<CString> libraryNames, copyNames;
            std::vector<CTreeNode*> libraryNodes, copyNodes;
            for (size_t i = 0; i < names.size(); ++i)
            {
                // Missing ticks count as unticked. For example, with three names and only two
                // ticks returned, the third resource is copied into the library.
                const bool ticked = i < ticks.size() && ticks[i];
                (ticked ? libraryNames : copyNames).push_back(names[i]);
                (ticked ? libraryNodes : copyNodes).push_back(nodes[i]);
            }
            // Embedded copies are discarded before the other resources are copied, and each call
            // is skipped when its list is empty.
            if (!libraryNames.empty())
                test->DiscardEmbeddedResources(libraryNames, libraryNodes);
            if (!copyNames.empty())
                test->CopyResourcesToLibrary(m_app.m_pResources, copyNames, copyNodes);
        }
        // SaveTestSetup reports nothing through this method when it answers false; the method only
        // clears the wait and the status.
        if (!test->SaveTestSetup(setup))
        {
            wait.reset();
            SetStatus(0);
            return;
        }
        UpdateTitle();
        SetStatus(mainapp_texts::IDS_DONE);
    }
    catch (const CException& e)
    {
        SetStatus(0);
        wait.reset();
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
    }
    catch (const std::exception&)
    {
        SetStatus(0);
        wait.reset();
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, &m_frame);
    }
}

void CTestFileCommands::OnManageSetups()
{
    // Unlike Save Setup, managing setups also runs with no current test; only a test that refuses
    // editing stops it.
    if (m_app.m_pSession && m_app.m_pSession->bRefuseEdit(CSession::EDIT_TEST, &m_frame))
        return;
    try
    {
        CTreeNode* setups = nullptr;
        if (!bTakeSetupsFolder(setups))
            return;
        // The chooser works on the library folder directly, so the current test is not marked or
        // saved here.
        setup_chooser::Get().ShowManage(setups, m_frame.m_sSetupFolderPath);
    }
    catch (const CException& e)
    {
        ExceptionMessage(mainapp_texts::IDS_ERROR, &e, &m_frame);
    }
    catch (const std::exception&)
    {
        ErrorMessage(mainapp_texts::IDS_AN_ERROR, &m_frame);
    }
}

void CTestFileCommands::OnPageSetup()
{
    DoPageSetupReported();
}
