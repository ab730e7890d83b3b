/*
 * Implements the modeless prompt shown before each signal is measured. The constructor makes no
 * widgets. Display creates them on first use, fills the prompt and current-signal line, and shows
 * the window. InitButtons enables the buttons later, once the worker has paused. Each answer
 * handler records its choice in the process, posts the continue request and calls EndPrompt, which
 * disables the buttons, notifies the main window, saves the placement and schedules deletion.
 * m_bAnswered stops a second answer, and closing by Escape or the close box is refused.
 */
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageTarget.h"
#include "processes/tallier/MeasureProcess.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"
#include "vistal/ui/run/RunTexts.h"
#include "vistal/ui/run/TextButton.h"
#include "widgery/ui/QtText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <mutex>
#include <shared_mutex>

namespace
{
constexpr unsigned int IDS_MEASURE = 851;
constexpr unsigned int IDS_PROMPT_CAPTION = 853;
constexpr unsigned int IDS_CURRENT_SIGNAL = 854;
constexpr unsigned int IDS_DELETE = 1445;
// Template 163 measures 255 by 95 dialog units.
constexpr int PROMPT_WIDTH = 382;
constexpr int PROMPT_HEIGHT = 154;

// The signal's frequency read under its list's lock (the worker writes
// signal fields under it).
double dFrequencyOf(CMeasureProcess& process, const CSignal& signal)
{
    // With no session, list or lock, the frequency is read unlocked.
    CSession* session = process.pGetSession();
    std::shared_mutex* lock =
        session && session->pGetSignalList() ? session->pGetSignalList()->pGetLock() : nullptr;
    if (!lock)
        return signal.dGetFreq();
    // The shared lock stays held until the return value has been read.
    std::shared_lock hold(*lock);
    return signal.dGetFreq();
}
} // namespace

CSignalMeasurementPromptDlg::CSignalMeasurementPromptDlg(QWidget* pParent) : QDialog(pParent) {}

CSignalMeasurementPromptDlg::~CSignalMeasurementPromptDlg() = default;

void CSignalMeasurementPromptDlg::CreateControls()
{
    setWindowTitle(ToQString(LexLoadString(IDS_PROMPT_CAPTION)));
    resize(PROMPT_WIDTH, PROMPT_HEIGHT);
    m_pCurrentSignal = new QLabel(this);
    m_pCurrentSignal->setObjectName(QString::number(IDC_CURRENT_SIGNAL));
    m_pCurrentSignal->setTextFormat(Qt::PlainText);
    m_pPrompt = new QPlainTextEdit(this);
    m_pPrompt->setObjectName(QString::number(IDC_PROMPT));
    m_pPrompt->setReadOnly(true);
    m_pMeasure = MakeTextButton(IDC_MEASURE, IDS_MEASURE, this);
    m_pMeasure->setDefault(true);
    m_pSkip = MakeTextButton(IDC_SKIP, run_texts::IDS_SKIP, this);
    m_pStop = MakeTextButton(IDC_STOP, run_texts::IDS_ABORT, this);
    m_pDelete = MakeTextButton(IDC_DELETE, IDS_DELETE, this);

    auto* buttons = new QHBoxLayout;
    // The buttons start disabled; only InitButtons enables them.
    for (QPushButton* b : {m_pMeasure, m_pSkip, m_pStop, m_pDelete})
    {
        buttons->addWidget(b);
        b->setEnabled(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pCurrentSignal);
    layout->addWidget(m_pPrompt, 1);
    layout->addLayout(buttons);

    connect(m_pMeasure, &QPushButton::clicked, this, [this] { OnMeasure(); });
    connect(m_pSkip, &QPushButton::clicked, this, [this] { OnSkip(); });
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    bReadDisplayFromRegistry(this, PLACEMENT_SECTION, 0);
}

CString CSignalMeasurementPromptDlg::sMakeCurrentSignalLine(CMeasureProcess* pProcess)
{
    CString line = LexLoadString(IDS_CURRENT_SIGNAL) + ":";
    // With no process or no current signal, the line is just the label and a colon.
    const CSignal* signal = pProcess ? pProcess->pGetCurrentSignal() : nullptr;
    if (!signal)
        return line;
    const double freq = dFrequencyOf(*pProcess, *signal);
    // A signal whose frequency is NOFREQ also gets just the label.
    if (freq == NOFREQ)
        return line;
    const auto unit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    // "%f" prints six decimals, so a converted value of 150 gives "150.000000 " followed by the
    // unit's name.
    line += CString::Formatted("%f ", UnitsConvertFreq(freq, FREQ_HZ, unit));
    line += LexLoadString(unit);
    return line;
}

void CSignalMeasurementPromptDlg::Display(const CString& sPrompt, CMeasureProcess* pProcess,
                                          CMessageTarget* pMainWnd)
{
    try
    {
        // m_pPrompt marks that the controls exist; later calls reuse the same window and only
        // refill it.
        if (!m_pPrompt)
            CreateControls();
        m_pProcess = pProcess;
        m_pMainWnd = pMainWnd;
        m_strPrompt = sPrompt;
        m_strCurrentSignal = sMakeCurrentSignalLine(pProcess);
        m_pCurrentSignal->setText(ToQString(m_strCurrentSignal));
        m_pPrompt->setPlainText(ToQString(m_strPrompt));
        show();
        raise();
        activateWindow();
    }
    catch (const std::exception&) // out of memory while filling: the prompt stays as it was
    {
    }
}

void CSignalMeasurementPromptDlg::InitButtons()
{
    // Does nothing before the controls exist or after an answer, so a late enable request cannot
    // reopen an answered prompt.
    if (!m_pPrompt || m_bAnswered)
        return;
    for (QPushButton* b : {m_pMeasure, m_pSkip, m_pStop, m_pDelete})
        b->setEnabled(true);
}

void CSignalMeasurementPromptDlg::OnMeasure()
{
    // Measure sets no flag in the process; the continue request alone resumes the run.
    if (m_bAnswered)
        return;
    PostContinue();
    EndPrompt();
}

void CSignalMeasurementPromptDlg::OnSkip()
{
    // Skip and Delete need a process; without one the click is ignored and the prompt stays open.
    if (m_bAnswered || !m_pProcess)
        return;
    m_pProcess->SetSkipSignal(true);
    PostContinue();
    EndPrompt();
}

void CSignalMeasurementPromptDlg::OnDelete()
{
    if (m_bAnswered || !m_pProcess)
        return;
    try
    {
        m_pProcess->SetDeleteSignal(true);
        m_pProcess->DeleteCurrentSignal();
    }
    catch (const std::exception&) // the list refused: no answer, the prompt stays for another
    {
        // A throw skips the continue request and EndPrompt, so the buttons stay enabled for
        // another answer.
        return;
    }
    PostContinue();
    EndPrompt();
}

void CSignalMeasurementPromptDlg::OnStop()
{
    if (m_bAnswered)
        return;
    // A box the request shows (its failure) runs the window's messages, and
    // a run's end among them lets go of this prompt.
    const QPointer<CSignalMeasurementPromptDlg> self(this);
    if (CSession* session = pGetSession())
        session->Stop();
    if (self)
        EndPrompt();
}

void CSignalMeasurementPromptDlg::PostContinue()
{
    // Posted rather than sent, so the main window resumes the run only after this handler returns.
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_TEST_DIALOG_CONTINUE, 0, 0);
}

void CSignalMeasurementPromptDlg::EndPrompt()
{
    // Set first, so a click that arrives while the message below is being handled finds the prompt
    // answered.
    m_bAnswered = true;
    for (QPushButton* b : {m_pMeasure, m_pSkip, m_pStop, m_pDelete})
        b->setEnabled(false);
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_PARENTNOTIFY, WM_DESTROY,
                                reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    hide();
    // deleteLater rather than delete, because this runs inside a button's clicked handler.
    deleteLater();
}

void CSignalMeasurementPromptDlg::closeEvent(QCloseEvent* pEvent)
{
    // Ignoring the close box means only a button answer can end the prompt.
    pEvent->ignore();
}
