/*
 * Registers CBlankView with the view factory and builds its single centred, word-wrapped
 * plain-text label. DisplayObject shows nothing for a node and the node-gone text when none is
 * given.
 */
#include "vistal/ui/common/BlankView.h"

#include "lexicon/Lexicon.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/QtText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace
{
// A namespace-scope object, so the binding is constructed during static initialisation.
const view_factory::Binding blankViewBinding(VIEW_CLASS(CBlankView), [](QWidget* parent)
                                             { return new CBlankView(parent); });
} // namespace

CBlankView::CBlankView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QString::number(IDC_MESSAGE));
    m_pMessage->setTextFormat(Qt::PlainText);
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pMessage);
}

const CRuntimeClass* CBlankView::GetRuntimeClass() const
{
    return VIEW_CLASS(CBlankView);
}

void CBlankView::DisplayObject(CTreeNode* pNode)
{
    // A null node means the displayed node no longer exists.
    m_sMessage = pNode ? CString() : LexLoadString(IDS_NODE_GONE);
    m_pMessage->setText(ToQString(m_sMessage));
}
