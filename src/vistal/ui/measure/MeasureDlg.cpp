/*
 * Drives the measurement setup sheet. It replaces the base sheet's OK, Cancel and tab handlers
 * with Run, Done and a checked tab switch, builds the three pages with itself as their
 * IMeasureData, and shows the session. DisplayObject refreshes, and bUpdateObject saves in page
 * order, only the pages that have a window. Run and Done both save first and close only through
 * done(). Tab switches are ignored until OnInitDialog sets m_bInitialised.
 */
#include "vistal/ui/measure/MeasureDlg.h"

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/RunStart.h"
#include "ordovan/Session.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/FreqRange.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/measure/MeasureEachSignal.h"
#include "vistal/ui/measure/MeasureRcvSettingsPage.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "widgery/ui/QtText.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace
{
constexpr unsigned int IDS_SELECT_TAB = 1299;
constexpr unsigned int IDS_EACH_SIGNAL_TAB = 1300;
constexpr unsigned int IDS_RECEIVER_TAB = 1088;
constexpr unsigned int IDS_RUN = 1497;
constexpr unsigned int IDS_DONE = 1443;
} // namespace

CMeasureDlg::CMeasureDlg(CSession* pSession, QWidget* pParent, const char* szCaption,
                         unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage),
      m_nCurrentPage(static_cast<int>(nFirstPage))
{
    setObjectName(QStringLiteral("MeasureDlg"));
    findChild<QPushButton*>(QString::number(IDC_APPLY))->hide();
    // Run and Done have handlers of their own; leaving a page checks it.
    for (int id : {IDOK, IDCANCEL})
        disconnect(findChild<QPushButton*>(QString::number(id)), &QPushButton::clicked, this,
                   nullptr);
    connect(findChild<QPushButton*>(QString::number(IDOK)), &QPushButton::clicked, this,
            [this] { OnRun(); });
    connect(findChild<QPushButton*>(QString::number(IDCANCEL)), &QPushButton::clicked, this,
            [this] { OnDone(); });
    auto* tabs = findChild<QTabWidget*>(QString::number(IDC_TABS));
    disconnect(tabs, &QTabWidget::currentChanged, this, nullptr);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int page) { OnTabChanged(page); });

    // AddPage order fixes the indices 0, 1 and 2 that bUpdateObject and ShowPage use.
    m_pSelect = new CMeasureSelectPage(*this);
    m_pEachSignal = new CMeasureEachSignal(*this);
    m_pRcvSettings = new CMeasureRcvSettingsPage(*this);
    AddPage(m_pSelect);
    AddPage(m_pEachSignal);
    AddPage(m_pRcvSettings);
    DisplayObject(pSession);
}

CMeasureDlg::~CMeasureDlg() = default;

CMeasureProcess* CMeasureDlg::pEnsureProcess(CSession* pSession)
{
    if (!pSession)
        return nullptr;
    // A session without an interactive measure gets a new CMeasureProcess; if it already holds one
    // of another type, the dynamic_cast yields null.
    if (!pSession->pGetInteractiveMeasure())
        pSession->SetInteractiveMeasure(new CMeasureProcess);
    return dynamic_cast<CMeasureProcess*>(pSession->pGetInteractiveMeasure());
}

void CMeasureDlg::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    auto button = [this](int id) { return findChild<QPushButton*>(QString::number(id)); };
    button(IDOK)->setText(ToQString(LexLoadString(IDS_RUN)));
    button(IDCANCEL)->setText(ToQString(LexLoadString(IDS_DONE)));
    // Done, not Run, is the default button, so Enter does not start a run.
    button(IDOK)->setDefault(false);
    button(IDCANCEL)->setDefault(true);
    SetTexts(IDS_CAPTION, {IDS_SELECT_TAB, IDS_EACH_SIGNAL_TAB, IDS_RECEIVER_TAB});
    // Synced to the tab actually active after the base initialisation, which may differ from
    // nFirstPage.
    m_nCurrentPage = GetActiveIndex();
    m_bInitialised = true;
}

void CMeasureDlg::DisplayObject(CSession* pSession)
{
    m_pSession = pSession;
    m_pProcess = pEnsureProcess(pSession);
    if (m_pSelect->bHasWindow())
        m_pSelect->Display();
    if (m_pEachSignal->bHasWindow())
        m_pEachSignal->Display();
    if (m_pRcvSettings->bHasWindow())
        RunReceiverHandler([this] { m_pRcvSettings->Display(); });
}

bool CMeasureDlg::bUpdateObject()
{
    // Pages are checked in order and the first refusal stops the loop, so later pages are then not
    // saved.
    if (m_pSelect->bHasWindow() && !m_pSelect->bUpdate())
    {
        ShowPage(0);
        return false;
    }
    if (m_pEachSignal->bHasWindow() && !m_pEachSignal->bUpdate())
    {
        ShowPage(1);
        return false;
    }
    if (m_pRcvSettings->bHasWindow() && !m_pRcvSettings->bUpdate())
    {
        ShowPage(2);
        return false;
    }
    return true;
}

void CMeasureDlg::LoadReceiverInputs()
{
    if (!m_pRcvSettings->bHasWindow() || !m_pSession)
        return;
    const CString pathName = m_pSelect->sGetSelectedPath();
    if (pathName.IsEmpty())
        return;
    CSignalPath* path = m_pSession->pGetPath(pathName);
    if (!path)
        return;
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    const CFormReceiverCall call(path->pGetReceiver(m_pSession->pGetResources(), code));
    CEMIReceiver* receiver = call.pGet();
    if (!receiver)
        return;
    __MIDL_IEMIReceiver_0003 capabilities;
    // Cleared before the call so that a receiver that does not set the list reads as having no
    // inputs.
    capabilities.sInputs = "";
    receiver->GetCapabilities(&capabilities);
    // Noted before the empty-list check, so the preamp flag follows the receiver even when it
    // lists no inputs.
    m_bHasPreamp = capabilities.bHasPreamp != 0;
    if (capabilities.sInputs.IsEmpty())
        return;
    std::vector<CString> names;
    CString rest = capabilities.sInputs;
    // Splits on ';': "A;B" gives A and B, and "A;" gives A and an empty name.
    for (int at = rest.Find(';'); at >= 0; at = rest.Find(';'))
    {
        names.push_back(rest.Left(at));
        rest = rest.Mid(at + 1);
    }
    names.push_back(rest);
    m_pRcvSettings->LoadInputs(names);
}

void CMeasureDlg::OnSelectPath()
{
    RunReceiverHandler(
        [this]
        {
            // Both run in one handler: a receiver failure while loading inputs also skips making
            // the path active.
            LoadReceiverInputs();
            ActivateSelectedPath();
        });
}

void CMeasureDlg::ActivateSelectedPath()
{
    const CString path = m_pSelect->sGetSelectedPath();
    if (!path.IsEmpty() && m_pSession)
        m_pSession->SetActivePath(path, true);
}

void CMeasureDlg::ReadPlacement()
{
    RestorePlacement(this, PLACEMENT_SECTION);
}

void CMeasureDlg::OnTabChanged(int nPage)
{
    // Tabs switched before the sheet is made only choose the first page.
    if (!m_bInitialised || nPage == m_nCurrentPage)
        return;
    CPropertyPage* leaving = GetPage(m_nCurrentPage);
    // A refused value returns to the page being left; ShowPage blocks the tab signal so this
    // handler is not re-entered.
    if (leaving && leaving->bHasWindow() && !leaving->UpdateData(true))
    {
        ShowPage(m_nCurrentPage);
        return;
    }
    m_nCurrentPage = nPage;
    // GetPage may yield null, for instance for -1 when no tab is current.
    if (CPropertyPage* page = GetPage(nPage))
    {
        page->Create();
        page->OnSetActive();
    }
}

void CMeasureDlg::ShowPage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (!page)
        return;
    auto* tabs = findChild<QTabWidget*>(QString::number(IDC_TABS));
    // Signals are blocked so OnTabChanged does not run and check the page being left.
    tabs->blockSignals(true);
    tabs->setCurrentIndex(nPage);
    tabs->blockSignals(false);
    m_nCurrentPage = nPage;
    page->Create();
    page->OnSetActive();
}

void CMeasureDlg::OnRun()
{
    if (!m_pSession || !m_pProcess || !bUpdateObject())
        return;
    // The placement is saved as soon as the pages are accepted, before it is known whether a run
    // starts.
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    const std::vector<CSignal*> signals = m_pProcess->CollectSignals(*m_pSession);
    if (signals.empty())
    {
        WarningMessage(IDS_NO_SIGNALS, this);
        // With no signals the sheet warns, saves the pages again and closes as Done would; a
        // refusal at that point keeps it open.
        if (bUpdateObject())
        {
            bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
            done(IDCANCEL);
        }
        return;
    }
    m_pProcess->SetSignals(signals);
    ActivateSelectedPath();
    m_pSession->SetInteractiveProcess(m_pProcess);
    // If the run does not start, the sheet stays open, but the process is already the session's
    // interactive process with its signals set.
    if (run_start::bStartNewRun(*m_pSession, this))
        done(IDOK);
}

void CMeasureDlg::OnDone()
{
    if (!bUpdateObject())
        return;
    ActivateSelectedPath();
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    done(IDCANCEL);
}

void CMeasureDlg::closeEvent(QCloseEvent* e)
{
    // The close box never closes directly: OnDone decides, and a refused value keeps the sheet
    // open.
    e->ignore();
    OnDone();
}
