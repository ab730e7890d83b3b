/*
 * Shows the validation box for nId over the dialog being exchanged and waits for it to be closed.
 * The answer is ignored, and the exchange is then made to fail.
 */
#include "toolwell/ui/ValidationFailure.h"

#include "platform/ResourceStrings.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "widgery/ui/DataExchange.h"

void FailValidation(CDataExchange* pDX, unsigned int nId, const char* szName, const char* p2,
                    const char* p3)
{
    CMessageBoxRequest request;
    request.sText = sGetMessageText(nId, szName, p2, p3);
    request.sCaption = resource_strings::Load(IDS_VALIDATION_CAPTION).value_or(CString());
    request.nType = MB_OK | MB_ICONEXCLAMATION;
    request.nId = nId;
    request.pParent = pDX->m_pDlgWnd;
    user_messages::Get().nMessageBox(request);
    pDX->Fail();
}
