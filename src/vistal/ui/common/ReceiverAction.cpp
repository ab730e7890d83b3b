#include "vistal/ui/common/ReceiverAction.h"

#include "toolwell/MessageFunctions.h"

namespace
{
// "The receiver is not online or the selected receiver input is not correct
// for this receiver"
constexpr unsigned int IDS_RECEIVER_NOT_ONLINE = 3522;
} // namespace

CReceiverAction::CReceiverAction(QWidget* pForm) : m_previous(user_messages::Get()), m_pForm(pForm)
{
    user_messages::Install(this);
}

CReceiverAction::~CReceiverAction()
{
    user_messages::Install(&m_previous);
}

void CReceiverAction::Failed(int nBoxesBefore)
{
    m_bFailed = true;
    if (m_nBoxes == nBoxesBefore)
        WarningMessage(IDS_RECEIVER_NOT_ONLINE, m_pForm);
}

int CReceiverAction::nMessageBox(const CMessageBoxRequest& request)
{
    ++m_nBoxes;
    return m_previous.nMessageBox(request);
}

bool CReceiverAction::bErrorDialog(QWidget* pParent, const CString& text)
{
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
