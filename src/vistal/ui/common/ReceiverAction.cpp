#include "vistal/ui/common/ReceiverAction.h"

#include "devices/EMIReceiver.h"
#include "toolwell/MessageFunctions.h"
#include "units/NoValueMarks.h"

namespace
{
// "The receiver is not online or the selected receiver input is not correct
// for this receiver"
constexpr unsigned int IDS_RECEIVER_NOT_ONLINE = 3522;
// The innermost action running.
CReceiverAction* s_pRunning = nullptr;
} // namespace

CReceiverAction::CReceiverAction(QWidget* pForm)
    : m_previous(user_messages::Get()), m_pOuter(s_pRunning), m_pForm(pForm)
{
    user_messages::Install(this);
    s_pRunning = this;
}

CReceiverAction::~CReceiverAction()
{
    s_pRunning = m_pOuter;
    user_messages::Install(&m_previous);
}

bool CReceiverAction::bTellingReceiverCall()
{
    return s_pRunning && s_pRunning->m_bInCall;
}

bool CReceiverAction::bAskInputRange(CEMIReceiver& receiver, const CString& input)
{
    const bool capable = bCall(
        [&receiver]
        {
            __MIDL_IEMIReceiver_0003 capabilities;
            capabilities.sInputs = "";
            receiver.GetCapabilities(&capabilities);
            return true;
        });
    return capable && bCall(
                          [&receiver, &input]
                          {
                              double low = NOFREQ;
                              double high = NOFREQ;
                              return receiver.bGetFrequencyRange(input, low, high);
                          });
}

void CReceiverAction::Failed(int nBoxesBefore)
{
    m_bFailed = true;
    if (m_nBoxes == nBoxesBefore)
        WarningMessage(IDS_RECEIVER_NOT_ONLINE, m_pForm);
}

int CReceiverAction::nMessageBox(const CMessageBoxRequest& request)
{
    if (std::this_thread::get_id() == m_thread)
        ++m_nBoxes;
    return m_previous.nMessageBox(request);
}

bool CReceiverAction::bErrorDialog(QWidget* pParent, const CString& text)
{
    if (std::this_thread::get_id() == m_thread)
        ++m_nBoxes;
    return m_previous.bErrorDialog(pParent, text);
}

void CReceiverAction::BeginWaitCursor()
{
    m_previous.BeginWaitCursor();
}

void CReceiverAction::EndWaitCursor()
{
    m_previous.EndWaitCursor();
}
