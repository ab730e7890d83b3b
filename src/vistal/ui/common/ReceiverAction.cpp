/*
 * Keeps the actions as a stack per thread: each action links to the one running before it and
 * restores that one when destroyed, so bTellingReceiverCall asks the innermost. Boxes shown while
 * an action lives are counted and passed on, which lets Failed tell whether the failed call was
 * already reported.
 */
#include "vistal/ui/common/ReceiverAction.h"

#include "devices/EMIReceiver.h"
#include "toolwell/MessageFunctions.h"
#include "units/NoValueMarks.h"

namespace
{
// "The receiver is not online or the selected receiver input is not correct
// for this receiver"
constexpr unsigned int IDS_RECEIVER_NOT_ONLINE = 3522;
// The calling thread's innermost action running.
thread_local CReceiverAction* t_pRunning = nullptr;
} // namespace

CReceiverAction::CReceiverAction(QWidget* pForm) : m_pOuter(t_pRunning), m_pForm(pForm)
{
    t_pRunning = this;
}

CReceiverAction::~CReceiverAction()
{
    t_pRunning = m_pOuter;
}

bool CReceiverAction::bTellingReceiverCall()
{
    return t_pRunning && t_pRunning->m_bInCall;
}

bool CReceiverAction::bAskInputRange(CEMIReceiver& receiver, const CString& input)
{
    const bool capable = bCall(
        [&receiver]
        {
            __MIDL_IEMIReceiver_0003 capabilities;
            capabilities.sInputs = "";
            receiver.GetCapabilities(&capabilities);
            // The capabilities count as answered once GetCapabilities returns without throwing.
            return true;
        });
    // The range is asked only after the capabilities answered; low and high are discarded, and
    // only whether the receiver gave a range counts.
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
    // For example, with 2 boxes counted before the call and 3 after, the receiver layer reported
    // the failure, so no further warning is shown.
    if (m_nBoxes == nBoxesBefore)
        WarningMessage(IDS_RECEIVER_NOT_ONLINE, m_pForm);
}

int CReceiverAction::nMessageBox(const CMessageBoxRequest& request)
{
    ++m_nBoxes;
    return Next().nMessageBox(request);
}

bool CReceiverAction::bErrorDialog(QWidget* pParent, const CString& text)
{
    ++m_nBoxes;
    return Next().bErrorDialog(pParent, text);
}
