/*
 * Builds the process view for a measure process: tune and listen, prompt before measure with its
 * text, and an update rule with only Always and Only if larger. The binding registers a factory
 * for the view class. DisplayObject keeps the node and session and shows the node when it is a
 * CMeasureProcess. bUpdateObject takes the controls back into that process.
 */
#include "vistal/ui/measure/MeasureProcessView.h"

#include "processes/tallier/MeasureProcess.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/DataExchange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Registered at static initialisation, mapping this view class to a creator the view factory calls
// with a parent.
const view_factory::Binding measureProcessViewBinding(VIEW_CLASS(CMeasureProcessView),
                                                      [](QWidget* parent)
                                                      { return new CMeasureProcessView(parent); });
} // namespace

CMeasureProcessView::CMeasureProcessView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WithControlId(new QLabel(this), IDC_TITLE));
    layout->addWidget(WithControlId(new QCheckBox(this), IDC_TUNE_LISTEN));
    layout->addWidget(WithControlId(new QCheckBox(this), IDC_PROMPT));
    auto* text = WithControlId(new QPlainTextEdit(this), IDC_PROMPT_TEXT);
    text->setMaximumHeight(80);
    layout->addWidget(text);
    auto* group = WithControlId(new QGroupBox(this), IDC_UPDATE_GROUP);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(WithControlId(new QRadioButton(group), IDC_ALWAYS));
    groupLayout->addWidget(WithControlId(new QRadioButton(group), IDC_IF_LARGER));
    layout->addWidget(group);
    layout->addStretch(1);
    // The texts are set once, in the constructor.
    SetFormText();
}

CMeasureProcessView::~CMeasureProcessView() = default;

const CRuntimeClass* CMeasureProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CMeasureProcessView);
}

void CMeasureProcessView::SetFormText()
{
    SetFormTexts(*this, {{IDC_TITLE, 372},
                         {IDC_TUNE_LISTEN, 832},
                         {IDC_PROMPT, 833},
                         {IDC_UPDATE_GROUP, 834},
                         {IDC_ALWAYS, 835},
                         {IDC_IF_LARGER, 836}});
}

bool CMeasureProcessView::UpdateData(bool bSave)
{
    // The exchange is a lambda handed to the shared UpdateData helper, with bSave choosing the
    // direction.
    return ::UpdateData(this, bSave,
                        [this](CDataExchange* pDX)
                        {
                            DDX_Check(pDX, IDC_TUNE_LISTEN, m_bTuneListen);
                            DDX_Check(pDX, IDC_PROMPT, m_bPromptBeforeMeasure);
                            DDX_Text(pDX, IDC_PROMPT_TEXT, m_strPrompt);
                            DDX_Radio(pDX, {IDC_ALWAYS, IDC_IF_LARGER}, m_nUpdate);
                        });
}

void CMeasureProcessView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    // Node and session are kept even when the node is not a measure process; bUpdateObject then
    // changes nothing.
    m_pNode = pNode;
    m_pSession = pSession;
    auto* process = dynamic_cast<CMeasureProcess*>(pNode);
    if (!process)
        return;
    m_bPromptBeforeMeasure = process->bGetPromptBeforeMeasure() ? 1 : 0;
    m_bTuneListen = process->bGetTuneListen() ? 1 : 0;
    m_strPrompt = process->sGetPromptMessage();
    // Two choices only: every rule but "Always" shows as "Only if larger".
    m_nUpdate = process->eGetUpdate() == CMeasureProcess::UPDATE_ALWAYS ? 0 : 1;
    UpdateData(false);
}

bool CMeasureProcessView::bUpdateObject()
{
    auto* process = dynamic_cast<CMeasureProcess*>(m_pNode);
    if (!process)
        return true;
    UpdateData(true);
    process->SetPromptBeforeMeasure(m_bPromptBeforeMeasure != 0);
    process->SetTuneListen(m_bTuneListen != 0);
    process->SetPromptMessage(m_strPrompt);
    // An index of -1, with neither button checked, leaves the rule as it was. A process shown with
    // UPDATE_PROMPT displays index 1 and is saved back as UPDATE_ONLY_IF_LARGER.
    if (m_nUpdate == 0)
        process->SetUpdate(CMeasureProcess::UPDATE_ALWAYS);
    else if (m_nUpdate > 0)
        process->SetUpdate(CMeasureProcess::UPDATE_ONLY_IF_LARGER);
    return true;
}
