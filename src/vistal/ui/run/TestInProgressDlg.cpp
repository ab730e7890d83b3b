#include "vistal/ui/run/TestInProgressDlg.h"

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/run/RunTexts.h"
#include "vistal/ui/run/TextButton.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace
{
constexpr unsigned int IDS_PAUSE = 1293;
constexpr unsigned int IDS_CONTINUE = 896;
constexpr unsigned int IDS_TEST_IN_PROGRESS = 3548;
constexpr unsigned int IDS_NO_PATH = 11009;     // " Signal path not found!"
constexpr unsigned int IDS_NO_RECEIVER = 11010; // "Receiver not found!"
constexpr unsigned int IDS_PAUSE_ASKED = 11295; // "Pausing: the run pauses once ..."
// Template 185 measures 204 by 90 dialog units.
constexpr int WIDTH_UNITS = 204;
constexpr int HEIGHT_UNITS = 90;

QString text(unsigned int id)
{
    return ToQString(LexLoadString(id));
}

void SendToMainWindow(UINT message)
{
    IApplication* app = pGetApp();
    if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
        mainWnd->SendMessage(message, 0, 0);
}

void ShowError(unsigned int id, QWidget* parent)
{
    CMessageBoxRequest request;
    request.sText = LexLoadString(id);
    request.nType = MB_OK | MB_ICONSTOP;
    request.nId = id;
    request.pParent = parent;
    user_messages::Get().nMessageBox(request);
}

} // namespace

void CTestInProgressDlg::OnRequest(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_COMMAND:
        // A button pressed from elsewhere (the main window's Pause and
        // Start): its handler runs as for a press of the button here.
        if (wParam == IDC_PAUSE)
            OnPause();
        else if (wParam == IDC_CONTINUE)
            OnContinue();
        break;
    case WM_CONTINUE_COMPLETE:
        ContinueComplete();
        break;
    case WM_PAUSE_COMPLETE:
        PauseComplete();
        break;
    case WM_INIT_TEST_BUTTONS:
        InitButtons();
        break;
    case WM_TEST_DIALOG_PAUSE_BUTTONS_OFF:
        PauseButtonsOff();
        break;
    case WM_TEST_DIALOG_CONTINUE:
        Continue();
        break;
    case WM_TEST_DIALOG_ABORT:
        Abort();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    default:
        break;
    }
}

CTestInProgressDlg::CTestInProgressDlg(unsigned int nCaption, unsigned int nTitle,
                                       unsigned int nMessage, unsigned int nPlacement,
                                       QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_nCaption(nCaption), m_nTitle(nTitle), m_nMessage(nMessage),
      m_nPlacement(nPlacement)
{
}

CTestInProgressDlg::~CTestInProgressDlg()
{
    m_watcher.Cancel();
    SendToMainWindow(WM_TEST_DIALOG_CLOSED);
}

void CTestInProgressDlg::ResetRunEvent(CSession& session)
{
    session.GetRunEvent(CSession::RUN_EVENT_HALTED).Reset();
}

bool CTestInProgressDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // No close box: only the close sequence ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(text(m_nCaption));
    ResizeToTemplate(WIDTH_UNITS, HEIGHT_UNITS);

    m_pTitle = new QLabel(text(m_nTitle), this);
    m_pTitle->setObjectName(QString::number(IDC_TITLE));
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pMessage = new QPlainTextEdit(this);
    m_pMessage->setObjectName(QString::number(IDC_MESSAGE));
    m_pMessage->setReadOnly(true);
    m_pMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pMessage->setPlainText(text(m_nMessage));
    m_pPause = MakeTextButton(IDC_PAUSE, IDS_PAUSE, this);
    m_pPause->setDefault(true);
    m_pContinue = MakeTextButton(IDC_CONTINUE, IDS_CONTINUE, this);
    m_pAbort = MakeTextButton(IDC_ABORT, run_texts::IDS_ABORT, this);
    m_pHelp = MakeTextButton(IDC_HELP, button_texts::IDS_HELP, this);
    m_pHelp->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pPause);
    buttons->addWidget(m_pContinue);
    buttons->addWidget(m_pAbort);
    buttons->addWidget(m_pHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pMessage, 1);
    layout->addLayout(buttons);

    connect(m_pPause, &QPushButton::clicked, this, [this] { OnPause(); });
    connect(m_pContinue, &QPushButton::clicked, this, [this] { OnContinue(); });
    connect(m_pAbort, &QPushButton::clicked, this, [this] { OnAbort(); });
    SetButtons(false, false, false);

    bReadDisplayFromRegistry(this, sGetPlacementSection(), TEMPLATE);
    return true;
}

CString CTestInProgressDlg::sGetPlacementSection() const
{
    return CString::Formatted("%s%u", LexLoadString(IDS_TEST_IN_PROGRESS).c_str(), m_nPlacement);
}

void CTestInProgressDlg::SetButtons(bool bPause, bool bContinue, bool bAbort)
{
    if (!m_pPause)
        return;
    m_pPause->setEnabled(bPause);
    m_pContinue->setEnabled(bContinue);
    m_pAbort->setEnabled(bAbort);
}

void CTestInProgressDlg::InitButtons()
{
    // A pause asked for keeps its own buttons: the worker may have posted
    // this before it came to the pause.
    if (!m_bClosing && !m_bPauseAsked)
        SetButtons(true, false, true);
}

void CTestInProgressDlg::ContinueComplete()
{
    if (m_bClosing || !m_pPause || m_bPauseAsked)
        return;
    m_pPause->setEnabled(true);
    m_pAbort->setEnabled(true);
}

void CTestInProgressDlg::PauseButtonsOff()
{
    m_bProgramPause = true;
    OnPause();
}

void CTestInProgressDlg::TestNotSuccess()
{
    m_bSuccess = false;
    OnClose();
}

void CTestInProgressDlg::OnPause()
{
    if (m_bClosing || !m_pPause)
        return;
    const bool programPause = m_bProgramPause;
    // A pause is asked once, from here or from the main window, and holds
    // until the run is continued.
    if (!programPause)
    {
        if (m_bPauseAsked)
            return;
        m_bPauseAsked = true;
    }
    CSession* session = pGetSession();
    const CSequence* sequence = session ? session->pGetSequence() : nullptr;
    m_bPauseOfActiveRun = sequence && sequence->bIsRunning();
    if (!programPause && session)
        session->Pause();
    m_pPause->setEnabled(false);
    // A pause asked for waits until the worker gets to it (after an
    // instrument's dwell, say): the window says so, and the run may be
    // aborted meanwhile.
    m_pAbort->setEnabled(!programPause);
    if (!programPause && m_bPauseOfActiveRun)
        m_pTitle->setText(text(IDS_PAUSE_ASKED));
    // The worker sets the event once it has let go of its resources, or when
    // the run stops or ends; a program pause has nothing to wait for.
    if (programPause || !session ||
        !m_watcher.Watch(session->GetRunEvent(CSession::RUN_EVENT_HALTED),
                         [this] { PauseTakenEffect(); }))
        PauseTakenEffect();
}

void CTestInProgressDlg::PauseTakenEffect()
{
    if (m_bClosing)
        return;
    m_pTitle->setText(text(m_nTitle));
    // A halt of the paused run that is not its pause is the run's end (a
    // stop, a failure): the worker hands the receiver over itself once it
    // has ended, and a second hand-over here would meet that one on the same
    // receiver. Continue stays off; the window goes with the run's end.
    const CSession* session = pGetSession();
    const CSequence* sequence = session ? session->pGetSequence() : nullptr;
    if (!m_bProgramPause && m_bPauseOfActiveRun && !(sequence && sequence->bIsPaused()))
        return;
    SendToMainWindow(WM_RECEIVER_LOCAL);
    const bool on = !m_bProgramPause;
    m_pContinue->setEnabled(on);
    m_pAbort->setEnabled(on);
    m_bProgramPause = false;
}

void CTestInProgressDlg::OnContinue()
{
    if (m_bClosing || !m_pPause)
        return;
    CSession* session = pGetSession();
    if (!session)
        return;
    CSignalPath* path = session->pGetActivePath();
    if (!path)
    {
        ShowError(IDS_NO_PATH, this);
        return;
    }
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    CEMIReceiver* receiver = path->pGetReceiver(session->pGetResources(), code);
    if (!receiver)
    {
        if (code == RCV_FAIL_CODE_NO_RECEIVER)
            ShowError(IDS_NO_RECEIVER, this);
        return;
    }
    {
        CWaitCursor wait;
        // A receiver the paused worker still holds is left to it; a
        // connection made here goes before the run resumes.
        const CFormReceiverCall call(receiver);
        try
        {
            if (call.pGet())
            {
                receiver->SetCorrection(0);
                receiver->SetContinuousSweep(0);
            }
        }
        catch (int) // reported by the receiver; the run resumes and reports its own failures
        {
        }
        catch (const std::exception&) // not connectable, reported: as above
        {
        }
    }
    session->Start();
    m_bPauseAsked = false;
    m_pContinue->setEnabled(false);
    // The resumed run may be aborted at once, before the worker is back.
    m_pAbort->setEnabled(true);
}

void CTestInProgressDlg::OnAbort()
{
    if (m_bClosing)
        return;
    m_bAborting = true;
    if (CSession* session = pGetSession())
        session->SetProcessAborting(true);
    OnClose();
}

void CTestInProgressDlg::OnClose()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    SendToMainWindow(WM_TEST_DIALOG_CLOSED);
    const bool paused = m_pContinue && m_pContinue->isEnabled();
    SetButtons(false, false, false);
    CSession* session = pGetSession();
    if (session)
        session->Stop();
    // A failed run, and an abort of a running one, close once the worker
    // has halted; otherwise the run is over, or paused (the pause took the
    // event) and its stop ends it at once, and the window goes now. A
    // pending wait of a pause is taken over, or dropped when nothing is
    // waited for.
    const bool waitForHalt = !m_bSuccess || (m_bAborting && !paused);
    if (waitForHalt && session &&
        m_watcher.Watch(session->GetRunEvent(CSession::RUN_EVENT_HALTED),
                        [this] { FinishClose(); }))
        return;
    m_watcher.Cancel();
    FinishClose();
}

void CTestInProgressDlg::FinishClose()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    bWriteDisplayToRegistry(this, sGetPlacementSection());
    m_bSuccess = true;
    m_bAborting = false;
    // The base's handling: a modeless dialog destroys itself.
    CBaseDialog::OnCancel();
}

void CTestInProgressDlg::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
}
