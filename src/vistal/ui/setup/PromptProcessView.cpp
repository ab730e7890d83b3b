/*
 * Builds the form of a prompt process: a read-only prompt line, a two-button style group and a
 * plain-text message editor. Exchange is the single control-to-member mapping and is used in both
 * directions. DisplayObject copies the node into the members and pushes them to the controls.
 * bUpdateObject pulls the controls back into the members and writes them into the process.
 */
#include "vistal/ui/setup/PromptProcessView.h"

#include "support/TreeNode.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/DataExchange.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Resource text numbers for the label, the group, the continue/cancel button and the message
// label.
constexpr unsigned int IDS_PROMPT = 374;
constexpr unsigned int IDS_PROMPT_STYLE = 892;
constexpr unsigned int IDS_CONTINUE_CANCEL = 893;
constexpr unsigned int IDS_ENTER_MESSAGE = 894;

const view_factory::Binding promptProcessViewBinding(VIEW_CLASS(CPromptProcessView),
                                                     [](QWidget* parent)
                                                     { return new CPromptProcessView(parent); });
} // namespace

CPromptProcessView::CPromptProcessView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(WithControlId(new QLabel(this), IDC_PROMPT_LABEL), 0, 0);
    auto* prompt = WithControlId(new QLineEdit(this), IDC_PROMPT);
    // The prompt cannot be edited, so the prompt that bUpdateObject writes back is the node name
    // read at display.
    prompt->setReadOnly(true);
    layout->addWidget(prompt, 0, 1);

    auto* group = WithControlId(new QGroupBox(this), IDC_STYLE_GROUP);
    auto* buttons = new QVBoxLayout(group);
    // DDX_Radio stores the checked button's position in the list that Exchange passes, so the
    // continue/cancel button is index 0 and OK is index 1.
    buttons->addWidget(WithControlId(new QRadioButton(group), IDC_CONTINUE_CANCEL));
    buttons->addWidget(WithControlId(new QRadioButton(group), IDC_OK));
    layout->addWidget(group, 1, 0, 1, 2);

    layout->addWidget(WithControlId(new QLabel(this), IDC_MESSAGE_LABEL), 2, 0, 1, 2);
    // Plain text only: the message comes from the test file.
    auto* message = WithControlId(new QPlainTextEdit(this), IDC_MESSAGE);
    message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(message, 3, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    SetFormText();
    // Fills the controls from the members' initial values before any node is shown.
    Exchange(false);
}

const CRuntimeClass* CPromptProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CPromptProcessView);
}

void CPromptProcessView::SetFormText()
{
    SetFormTexts(*this, {{IDC_PROMPT_LABEL, IDS_PROMPT},
                         {IDC_STYLE_GROUP, IDS_PROMPT_STYLE},
                         {IDC_CONTINUE_CANCEL, IDS_CONTINUE_CANCEL},
                         {IDC_OK, button_texts::IDS_OK},
                         {IDC_MESSAGE_LABEL, IDS_ENTER_MESSAGE}});
}

CPromptProcess* CPromptProcessView::pGetProcess() const
{
    return dynamic_cast<CPromptProcess*>(m_pNode);
}

void CPromptProcessView::Exchange(bool bSave)
{
    UpdateData(this, bSave,
               [this](CDataExchange* pDX)
               {
                   DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
                   DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
                   DDX_Radio(pDX, {IDC_CONTINUE_CANCEL, IDC_OK}, m_nStyleButton);
               });
}

void CPromptProcessView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    // For a node that is not a prompt process, process is null: the name is still shown, the
    // message is empty and the style is OK.
    const CPromptProcess* process = pGetProcess();
    m_strPrompt = pNode ? pNode->sGetName() : CString();
    m_strMessage = process ? process->sGetMessage() : CString();
    m_eStyle = process ? process->eGetStyle() : PROMPTSTYLE_OK;
    m_nStyleButton = m_eStyle == PROMPTSTYLE_OK ? BUTTON_OK : BUTTON_CONTINUE_CANCEL;
    Exchange(false);
}

bool CPromptProcessView::bUpdateObject()
{
    Exchange(true);
    if (CPromptProcess* process = pGetProcess())
    {
        process->SetPrompt(m_strPrompt);
        process->SetMessage(m_strMessage);
        // Any index other than the continue/cancel button's becomes OK.
        process->SetStyle(m_nStyleButton == BUTTON_CONTINUE_CANCEL ? PROMPTSTYLE_CONTINUE_CANCEL
                                                                   : PROMPTSTYLE_OK);
    }
    // Nothing here is refused; for a node that is not a prompt process the controls are read, but
    // nothing is written.
    return true;
}
