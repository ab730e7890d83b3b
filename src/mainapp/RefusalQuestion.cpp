#include "mainapp/RefusalQuestion.h"

#include "lexicon/Lexicon.h"
#include "vistal/ui/common/ReceiverAction.h"

CRefusalQuestion::CRefusalQuestion(QWidget* pParent) : m_pParent(pParent) {}

bool CRefusalQuestion::bCloseWithoutChange()
{
    if (!m_answer)
    {
        CMessageBoxRequest question;
        question.pParent = m_pParent;
        nAsk(question);
    }
    return m_answer == IDYES;
}

int CRefusalQuestion::nMessageBox(const CMessageBoxRequest& request)
{
    // A refusal is a warning or an error with an OK button only; a receiver
    // that could not be updated refuses nothing (the pane stored the values).
    if (m_answer || CReceiverAction::bTellingReceiverCall() ||
        (request.nType & MB_TYPEMASK) != MB_OK ||
        (request.nType & MB_ICONMASK) == MB_ICONINFORMATION)
        return Next().nMessageBox(request);
    // The refusal's own text, then the question; the refusal is told as
    // answered with OK.
    nAsk(request);
    return IDOK;
}

int CRefusalQuestion::nAsk(CMessageBoxRequest question)
{
    const CString ask = LexLoadString(IDS_CLOSE_WITHOUT_CHANGE);
    question.sText = question.sText.IsEmpty() ? ask : question.sText + "\n\n" + ask;
    question.nType = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
    if (question.nId == 0)
        question.nId = IDS_CLOSE_WITHOUT_CHANGE;
    m_answer = Next().nMessageBox(question);
    return *m_answer;
}

bool CRefusalQuestion::bErrorDialog(QWidget* pParent, const CString& text)
{
    if (m_answer)
        return Next().bErrorDialog(pParent, text);
    // The pane's error dialog offers OK (back to the field) and Undo Edit
    // (the stored values shown again); for the close it is the question
    // instead: Yes closes without the edit as Undo Edit does, No goes back
    // to the field as OK does.
    CMessageBoxRequest question;
    question.sText = text;
    question.pParent = pParent;
    return nAsk(question) != IDYES;
}
