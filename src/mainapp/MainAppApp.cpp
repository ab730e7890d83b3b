#include "mainapp/MainAppApp.h"

#include "devices/AssetServerConnection.h"
#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "mainapp/AboutDlg.h"
#include "mainapp/CleanupProgram.h"
#include "mainapp/GraphListView.h"
#include "mainapp/IFileDialogs.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/SetupSummaryWindow.h"
#include "mainapp/TestFile.h"
#include "mainapp/TestSetupWindow.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "persist/DB.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "platform/ProfileStore.h"
#include "processes/bidder/VisaLibrary.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/PrintDestination.h"

#include <QPageLayout>
#include <QPrinter>

#include <cmath>
#include <filesystem>

#include <langinfo.h>

namespace
{
// "Z3107K"
// "No printer is installed: the print was saved as %1"
constexpr unsigned int IDS_PRINTED_TO_FILE = 11068;
// glibc's measurement system of a locale: 1 metric, 2 U.S.
constexpr char GLIBC_MEASURE_US = 2;
// The wait while a stopping worker ends: messages are delivered meanwhile.
constexpr std::chrono::milliseconds STOP_POLL{20};
} // namespace

CMainAppApp::CMainAppApp(IShellSteps* steps)
    : m_rectPageMargins(DEFAULT_MARGINS), m_sizePaper(DEFAULT_PAPER),
      m_pSteps(steps ? steps : &m_standardSteps)
{
}

CMainAppApp::~CMainAppApp()
{
    if (m_bAccessInstalled && pGetApp() == this)
        SetApp(nullptr);
}

bool CMainAppApp::InitInstance()
{
    SetApp(this);
    m_bAccessInstalled = true;
    user_messages::Get().BeginWaitCursor();
    struct EndWait
    {
        ~EndWait() { user_messages::Get().EndWaitCursor(); }
    } endWait;

    CProfileStore profile(profile_keys::APPLICATION);
    // A user who never ran the program has no profile yet: the first start
    // sets up a receiver as an installer's "Run Wizard" asks for.
    const bool firstStart = bIsFirstStart(profile);
    m_recentFiles.Read();
    m_options.bReadFromRegistry();
    // Relative folders of the options name folders of the data folder, the
    // folder the program runs in.
    std::error_code noDataFolder;
    const std::filesystem::path dataFolder = std::filesystem::current_path(noDataFolder);
    if (!noDataFolder)
        m_options.ResolveFolders(dataFolder);
    CFileDialog::ForgetLastFolder();
    CFileDialog::SetStartFolder(m_options.m_sTestFilesDirectory);
    // As an installer would: a first start makes the program's own bus
    // library the one the bus command steps load, unless the profile names
    // libraries already.
    CVisaLibrary::bInstallOwnLibrary(GetAppPath());
    // The user's locale for everything but numbers: machine-readable text is
    // written and read with '.' whatever the user's decimal mark.
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    LoadLanguageResources();

    m_pSession = pCreateDefaultTestSetup();
    if (CUndoManager* undo = m_pSession->pGetUndoMgr())
        undo->SetStackCapacity(m_options.m_nUndoStackSize);
    m_pSession->SetDirty(false, true);

    m_pMainFrame = std::make_unique<CMainFrame>([this] { bStopRun(); }, this);
    m_pSetupSummary = std::make_unique<CSetupSummaryWindow>();
    m_pMainFrame->SetSetupSummary(m_pSetupSummary.get());
    if (m_pMainFrame->OnCreate(m_nMainMenuId) != 0)
    {
        m_pMainFrame.reset();
        return false;
    }
    // The setup view's window goes into the setup pane the window has just made.
    m_pSetupView = std::make_unique<CTestSetupWindow>();
    m_pMainFrame->SetSetupView(m_pSetupView.get());
    // Report and snapshot captures take the graph and the signal list as
    // their views show them.
    m_pMainFrame->SetViewCaptures(
        [frame = m_pMainFrame.get()]
        {
            CCompositeTraceView* view = frame->pGetGraphListView()->pGetGraphView();
            return view ? view->CaptureView() : CString();
        },
        [frame = m_pMainFrame.get()]
        {
            CString text;
            if (auto* view =
                    dynamic_cast<CSignalListView*>(frame->pGetGraphListView()->pGetListTarget()))
                view->Capture(text);
            return text;
        });

    m_pAssetServerConnection = new CAssetServerConnection();
    m_pResourceDB = nullptr;
    m_pResources = nullptr;
    m_pTreeNodePair = nullptr;

    m_pMainFrame->show();
    // A print on a machine without a printer went into a file: the status
    // bar names it.
    CPrintDestination::SetFileNotice(
        [](const QString& path)
        { StatusMessage(IDS_PRINTED_TO_FILE, nullptr, path.toStdString().c_str()); });

    m_bMetric = nMetricOf(sGetUserMeasure());
    m_rectPageMargins = DEFAULT_MARGINS;
    m_sizePaper = DEFAULT_PAPER;

    m_pSteps->OpenResourceDatabase(*this);

    bool wizardRan = false;
    if (firstStart || profile.GetProfileInt(OWN_SECTION, RUN_WIZARD, 0) != 0)
    {
        wizardRan = m_pSteps->bRunSetupWizard(*this);
        if (wizardRan)
            profile.WriteProfileInt(OWN_SECTION, RUN_WIZARD, 0);
    }
    m_pSteps->AttachSession(*this, m_pSession);
    // A test file named at start takes the place of the new test offered.
    const bool opened = !m_sStartFile.IsEmpty() && m_pSteps->bOpenTestFile(*this, m_sStartFile);
    if (!opened && !m_pSteps->bNewTestFromSetup(*this, !wizardRan))
        m_pSteps->SelectOutlookFolder(*this, 0);

    m_bCouplingMessage =
        profile.GetProfileInt(OWN_SECTION, COUPLING_MESSAGE, m_bCouplingMessage) != 0;
    m_bDebugMessages =
        profile.GetProfileInt(CAppOptions::SECTION, DEBUG_MESSAGES, m_bDebugMessages) != 0;
    // The menus and tool bars show the command states the start-up left.
    m_pMainFrame->UpdateCommandStates();
    return true;
}

bool CMainAppApp::bIsFirstStart(const CProfileStore& profile)
{
    const CString& path = profile.sGetPath();
    if (path.IsEmpty())
        return false;
    std::error_code error;
    return !std::filesystem::exists(std::filesystem::path(path.str()), error) && !error;
}

bool CMainAppApp::bStopRun()
{
    CSequence* sequence = m_pSession ? m_pSession->pGetSequence() : nullptr;
    if (!sequence)
        return true;
    if (sequence->bIsRunning())
    {
        sequence->Stop();
        const std::shared_ptr<CMessageQueue> queue = CMessageQueue::Current();
        CEvent never;
        const auto deadline = std::chrono::steady_clock::now() + STOP_WAIT;
        while (sequence->bIsRunning() && std::chrono::steady_clock::now() < deadline)
            queue->WaitDelivering(never, STOP_POLL);
        if (sequence->bIsRunning())
            return false;
    }
    // The run has ended: joins its worker, delivering what it still sends.
    sequence->StopAndWait();
    return true;
}

int CMainAppApp::ExitInstance(int exitCode)
{
    const bool stopped = bStopRun();
    CPrintDestination::SetFileNotice({});
    m_pMainFrame.reset();
    m_pSetupSummary.reset();
    m_pSetupView.reset();
    if (stopped)
        DeleteOwnedObjects();
    delete m_pAssetServerConnection;
    m_pAssetServerConnection = nullptr;
    StartCleanupProgram();
    if (stopped && m_bAccessInstalled && pGetApp() == this)
    {
        SetApp(nullptr);
        m_bAccessInstalled = false;
    }
    return exitCode;
}

void CMainAppApp::DeleteOwnedObjects()
{
    // The pair first: it is the owner of the test and the library it shows.
    DeleteTestObjects();
    delete m_pResources;
    m_pResources = nullptr;
    if (m_pResourceDB)
    {
        m_pResourceDB->Close();
        delete m_pResourceDB;
        m_pResourceDB = nullptr;
    }
}

void CMainAppApp::StartCleanupProgram()
{
    cleanup_program::bStart(GetAppPath());
}

void CMainAppApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

CString CMainAppApp::sGetLocaleMeasure(locale_t locale)
{
    if (locale == static_cast<locale_t>(0))
        return "0";
    const char* measure = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale);
    return measure && measure[0] == GLIBC_MEASURE_US ? "1" : "0";
}

int CMainAppApp::nMetricOf(const CString& measure)
{
    return measure.str().starts_with('1') ? 0 : 1;
}

CString CMainAppApp::sGetUserMeasure()
{
    locale_t user = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    const CString measure = sGetLocaleMeasure(user);
    if (user != static_cast<locale_t>(0))
        freelocale(user);
    return measure;
}

CString CMainAppApp::sGetAppName() const
{
    return LexLoadString(mainapp_texts::IDS_APP_NAME);
}

CMessageTarget* CMainAppApp::pGetMainWnd()
{
    return m_pMainFrame.get();
}

CMessageTarget* CMainAppApp::pGetGraphView()
{
    return m_pMainFrame ? m_pMainFrame->pGetGraphListView()->pGetGraphView() : nullptr;
}

CMessageTarget* CMainAppApp::pGetListView()
{
    return m_pMainFrame ? m_pMainFrame->pGetGraphListView()->pGetListTarget() : nullptr;
}

bool CMainAppApp::bRunPageSetupDialog(CPageSetupValues& values)
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>();
    // The dialog's unit: hundredths of a millimetre, or thousandths of an inch.
    const QPageLayout::Unit unit = values.bMetric ? QPageLayout::Millimeter : QPageLayout::Inch;
    const double scale = values.bMetric ? 100.0 : 1000.0;
    const CPageRect& m = values.margins;
    m_pPrinter->setPageMargins(
        QMarginsF(m.left / scale, m.top / scale, m.right / scale, m.bottom / scale), unit);
    if (!GetFileDialogs().bAskPageSetup(*m_pPrinter, m_pMainFrame.get()))
        return false;
    const QPageLayout layout = m_pPrinter->pageLayout();
    const QMarginsF chosen = layout.margins(unit);
    values.margins = {
        int(std::lround(chosen.left() * scale)), int(std::lround(chosen.top() * scale)),
        int(std::lround(chosen.right() * scale)), int(std::lround(chosen.bottom() * scale))};
    const QSizeF paper = layout.fullRect(unit).size();
    values.paper = {int(std::lround(paper.width() * scale)),
                    int(std::lround(paper.height() * scale))};
    return true;
}
