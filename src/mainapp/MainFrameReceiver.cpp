// The main window's receiver commands: the active signal path, tune and
// demodulation, the receiver's preamplifier and max hold, its marker into
// the signal list and its trace into the test; and their update rules.

#include "devices/EMIReceiver.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ReportedHandler.h"
#include "ordovan/Session.h"
#include "support/ReceiverStateRecord.h"
#include "support/TuneSettings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/FlatComboBox.h"

#include <QCheckBox>

#include <array>

namespace
{
constexpr unsigned int ID_PREAMP_ON = 32961;
constexpr unsigned int ID_PREAMP_OFF = 32959;
constexpr unsigned int ID_MAX_HOLD_ON = 32972;
constexpr unsigned int ID_MAX_HOLD_OFF = 32974;
constexpr unsigned int ID_RECEIVER_MARKER = 32856;
constexpr std::array<unsigned int, 2> ID_GET_RECEIVER_TRACE = {32788, 32851};

constexpr unsigned int IDS_UNTITLED_TRACE = 380; // "Untitled Trace"
} // namespace

void CMainFrame::AddReceiverToolCommands()
{
    const auto notRunning = [this](CCmdUI& cmd) { EnableIfNotRunning(cmd); };
    const auto idle = [this](CCmdUI& cmd) { EnableIfIdle(cmd); };
    m_commands.Add(
        ID_PREAMP_ON, [this] { SetReceiverPreamp(true); }, notRunning);
    m_commands.Add(
        ID_PREAMP_OFF, [this] { SetReceiverPreamp(false); }, notRunning);
    m_commands.Add(
        ID_MAX_HOLD_ON, [this] { SetReceiverMaxHold(true); }, notRunning);
    m_commands.Add(
        ID_MAX_HOLD_OFF, [this] { SetReceiverMaxHold(false); }, notRunning);
    m_commands.Add(
        ID_RECEIVER_MARKER, [this] { OnReceiverMarker(); }, notRunning);
    // The receiver's trace goes into the test's traces, which a run writes:
    // only while no run is active, by either of its ids.
    for (unsigned int nId : ID_GET_RECEIVER_TRACE)
        m_commands.Add(
            nId, [this] { OnGetReceiverTrace(); }, idle);
    m_commands.Add(
        IDC_TUNE, [this] { OnTuneOn(); }, notRunning);
    // Demodulation goes with tuning: greyed while tuning is off.
    m_commands.Add(
        IDC_DEMOD, [this] { OnTuneDemod(); },
        [this](CCmdUI& cmd)
        {
            EnableIfNotRunning(cmd);
            cmd.bEnabled = cmd.bEnabled && bGetTuneCheck();
        });
    // A run measures on the active path it started with.
    m_commands.Add(
        IDC_ACTIVE_PATH, [this] { OnActivePathChanged(); }, idle);
}

void CMainFrame::ConnectReceiverControls()
{
    // Afterwards the controls show the test's values again, which a refused
    // command has left as they were.
    if (m_comboActivePath)
        QObject::connect(m_comboActivePath, &QComboBox::activated, this,
                         [this]
                         {
                             OnCommand(IDC_ACTIVE_PATH);
                             FillActivePathCombo();
                         });
    for (const auto& [box, nId] :
         {std::pair{m_btnTune, IDC_TUNE}, std::pair{m_btnDemod, IDC_DEMOD}})
        if (box)
            QObject::connect(box, &QCheckBox::clicked, this,
                             [this, nId]
                             {
                                 OnCommand(nId);
                                 if (const CSession* session = pGetSession())
                                     SetTuneChecksFrom(*session);
                             });
}

void CMainFrame::OnActivePathChanged()
{
    CSession* session = pGetSession();
    if (!session || !m_comboActivePath || m_comboActivePath->currentIndex() < 0)
        return;
    session->SetActivePath(CString(m_comboActivePath->currentText().toStdString()), false);
}

void CMainFrame::OnTuneOn()
{
    CSession* session = pGetSession();
    if (!session)
        return;
    CTuneSettings tune(session->GetTuneSettings());
    if (bGetTuneCheck())
    {
        tune.m_lTune = 1;
        if (m_btnDemod)
            m_btnDemod->setEnabled(true);
    }
    else
    {
        tune.m_lTune = 0;
        if (m_btnDemod)
            m_btnDemod->setEnabled(false);
        SetDemodCheck(false);
        tune.m_nDemod = DEMOD_OFF;
    }
    session->SetTuneSettings(tune);
}

void CMainFrame::OnTuneDemod()
{
    CSession* session = pGetSession();
    if (!session)
        return;
    CTuneSettings tune(session->GetTuneSettings());
    tune.m_nDemod = bGetDemodCheck() ? DEMOD_ON : DEMOD_OFF;
    session->SetTuneSettings(tune);
}

bool CMainFrame::bSwitchReceiver(const std::function<void(CEMIReceiver&)>& call)
{
    CSession* session = pGetSession();
    CSignalPath* path = session ? session->pGetActivePath() : nullptr;
    if (!path)
        return false;
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    CEMIReceiver* receiver = path->pGetReceiver(session->pGetResources(), code);
    if (!receiver)
    {
        if (code == RCV_FAIL_CODE_NO_RECEIVER)
        {
            CMessageBoxRequest box;
            box.sText = sGetMessageText(mainapp_texts::IDS_NO_RECEIVER);
            box.nType = MB_OK;
            box.nId = mainapp_texts::IDS_NO_RECEIVER;
            user_messages::Get().nMessageBox(box);
        }
        return false;
    }
    // A receiver held by another party (a run's band) is left alone
    // entirely. The command's hold closes the connection at its end.
    CReceiverCommandHold hold(*receiver, &m_receiver);
    if (!hold.bHeld())
        return false;
    // The model check talks to the receiver too (its first use connects
    // it): a refusal or failure of either is told once, where it failed, and
    // ends the command; a receiver that could not be connected (told so) is
    // not said to be of the wrong model as well. The receiver is given back
    // on every way.
    enum class STEP
    {
        FAILED,
        WRONG_MODEL,
        CALLED
    } step = STEP::FAILED;
    reported_handler::Run(this,
                          [&]
                          {
                              if (!receiver->bVerifyHardwareModel())
                              {
                                  step = STEP::WRONG_MODEL;
                                  return;
                              }
                              step = STEP::CALLED;
                              call(*receiver);
                          });
    if (step == STEP::WRONG_MODEL && receiver->bConnectedHere())
    {
        const CString model = receiver->GetModel();
        CMessageBoxRequest box;
        box.sText = sGetMessageText(mainapp_texts::IDS_WRONG_MODEL, model.c_str());
        box.nType = MB_OK | MB_ICONSTOP;
        box.nId = mainapp_texts::IDS_WRONG_MODEL;
        user_messages::Get().nMessageBox(box);
    }
    return step == STEP::CALLED;
}

void CMainFrame::SetReceiverPreamp(bool bOn)
{
    bSwitchReceiver([bOn](CEMIReceiver& receiver) { receiver.SetUsePreamp(bOn ? 1 : 0); });
}

void CMainFrame::SetReceiverMaxHold(bool bOn)
{
    if (bSwitchReceiver([bOn](CEMIReceiver& receiver) { receiver.SetMaxHold(bOn ? 1 : 0); }))
        OnReceiverLocal();
}

void CMainFrame::OnReceiverMarker()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    CSession* session = pGetSession();
    if (session && session->GetReceiverMarker())
        OnReceiverLocal();
}

void CMainFrame::OnGetReceiverTrace()
{
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
    CSession* session = pGetSession();
    if (!session)
        return;
    CString name = session->sGetRcvTraceName();
    unsigned long colour = session->GetRcvTraceColor();
    int createStatus = session->nGetTraceCreateStatus();
    if (name.IsEmpty())
    {
        if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
            name = graph->sGetActiveTraceName();
        if (name.IsEmpty())
            name = LexLoadString(IDS_UNTITLED_TRACE);
    }
    if (!m_pDialogs->bTraceProps(name, colour, createStatus))
        return;
    session->SetRcvTraceName(name);
    session->SetRcvTraceColor(colour);
    session->SetTraceCreateStatus(createStatus);
    ShowReceiverTrace();
}

void CMainFrame::ShowReceiverTrace()
{
    CSession* session = pGetSession();
    if (!session || !session->GetReceiverTrace())
        return;
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    if (CCompositeTrace* trace = session->pGetCompositeTrace(session->sGetRcvTraceName());
        trace && graph)
    {
        graph->ShowTrace(trace);
        graph->RefreshTraces();
    }
    OnReceiverLocal();
}
