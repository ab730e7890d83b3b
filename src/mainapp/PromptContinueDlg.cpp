/*
 * Builds the prompt's label, read-only text box and two buttons, then wires Continue to start the
 * current session and Cancel to stop it. Either path ends the dialog at most once. End sets
 * m_bEnded, notifies the frame, hides the dialog and schedules its deletion. The m_bEnded guard
 * makes any later click or Escape return at once.
 */
#include "mainapp/PromptContinueDlg.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_PROMPT = 374;          // "Prompt"
constexpr unsigned int IDS_CONTINUE_CANCEL = 893; // "Continue/Cancel"
constexpr unsigned int IDS_MESSAGE = 895;         // "Message"
constexpr unsigned int IDS_CONTINUE = 896;        // "Continue"
constexpr unsigned int IDS_CANCEL = 1441;         // "Cancel"
} // namespace

CPromptContinueDlg::CPromptContinueDlg(CMessageTarget* pFrame, QWidget* pParent)
    : QDialog(pParent), m_pFrame(pFrame)
{
    // Each control's object name is its numeric id, so the dialog itself is named "301".
    setObjectName(QString::number(IDD));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QString::number(IDC_MESSAGE_LABEL));
    m_pLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pLabel);
    // A plain-text box: the step's text is shown as it stands, never as markup.
    m_pMessage = new QPlainTextEdit(this);
    m_pMessage->setObjectName(QString::number(IDC_MESSAGE));
    m_pMessage->setReadOnly(true);
    m_pMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_pMessage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pContinue = new QPushButton(this);
    m_pContinue->setObjectName(QString::number(IDC_CONTINUE));
    m_pContinue->setDefault(true);
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QString::number(IDC_CANCEL));
    buttons->addWidget(m_pContinue);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons);
    connect(m_pContinue, &QPushButton::clicked, this, [this] { OnContinue(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // SetFormText dereferences m_pLabel, m_pContinue and m_pCancel, so it runs only after all
    // three are created.
    SetFormText();
    m_pContinue->setFocus();
}

void CPromptContinueDlg::SetMessage(const CString& sMessage)
{
    m_sMessage = sMessage;
    // m_sMessage keeps the copy that sGetMessage returns; the box only displays it.
    m_pMessage->setPlainText(QString::fromStdString(m_sMessage.str()));
}

void CPromptContinueDlg::SetFormText()
{
    setWindowTitle(LexLoadQString(IDS_PROMPT) + " " + LexLoadQString(IDS_CONTINUE_CANCEL));
    m_pLabel->setText(LexLoadQString(IDS_MESSAGE));
    m_pContinue->setText(LexLoadQString(IDS_CONTINUE));
    m_pCancel->setText(LexLoadQString(IDS_CANCEL));
}

void CPromptContinueDlg::OnContinue()
{
    // After End, for example when Escape follows a click before deleteLater runs, the session is
    // not started or stopped again.
    if (m_bEnded)
        return;
    // A box the request shows (its failure) runs the window's messages, and
    // a run's end among them deletes this prompt.
    const QPointer<CPromptContinueDlg> self(this);
    if (CSession* test = pGetSession())
        test->Start();
    // When the prompt was deleted during Start, End is skipped so that it never touches the
    // destroyed object.
    if (self)
        End();
}

void CPromptContinueDlg::OnCancel()
{
    if (m_bEnded)
        return;
    // A box the request shows (its failure) runs the window's messages, and
    // a run's end among them deletes this prompt.
    const QPointer<CPromptContinueDlg> self(this);
    if (CSession* test = pGetSession())
        test->Stop();
    if (self)
        End();
}

void CPromptContinueDlg::End()
{
    m_bEnded = true;
    if (m_pFrame)
        m_pFrame->SendMessage(WM_PARENTNOTIFY, WM_DESTROY,
                              reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
    hide();
    // deleteLater, not delete, because End runs inside this dialog's own button handler.
    deleteLater();
}
