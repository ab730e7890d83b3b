/*
 * Registers this view with the view factory and lets the operator link library resources into a
 * target folder. DisplayObject first takes outside changes into the library folder, then sets the
 * title and button text and shows the folder in the view's own tree. Selection changes and double
 * clicks reach the view through the tree-owner interface, and each is checked with bAccepts. OnAdd
 * wraps the selected node in a CProxyNode and adds it to the target, or puts it in place of the
 * target's first sub-node. When the target is a CTreeNodePair, the link goes inside a new pair.
 */
#include "vistal/ui/setup/ResourceSelectionView.h"

#include "devices/ProxyNode.h"
#include "lexicon/Lexicon.h"
#include "ordovan/TreeNodePair.h"
#include "support/TreeNode.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "widgery/ui/QtText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <new>

namespace
{
constexpr unsigned int IDS_SELECT_FROM = 3547;
constexpr unsigned int IDS_ADD = 1444;
constexpr unsigned int IDS_SELECT = 1451;

// Constructed at static initialization with the view's runtime class and a lambda that creates a
// new view under the given parent.
const view_factory::Binding
    resourceSelectionViewBinding(VIEW_CLASS(CResourceSelectionView), [](QWidget* parent)
                                 { return new CResourceSelectionView(parent); });
} // namespace

CResourceSelectionView::CResourceSelectionView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QString::number(IDC_TITLE));
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pTree = new CTreeNodeCtrl(this);
    m_pTree->setObjectName(QString::number(IDC_TREE));
    // No edit triggers, so library node names cannot be renamed from this tree.
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTree->ShowRightButtonMenu(false);
    m_pTree->SetOwner(this);
    m_pButton = new QPushButton(this);
    m_pButton->setObjectName(QString::number(IDC_BUTTON));
    // Stays off until a selection passes bAccepts.
    m_pButton->setEnabled(false);
    QObject::connect(m_pButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pTree, 1);
    layout->addWidget(m_pButton, 0, Qt::AlignLeft);
}

const CRuntimeClass* CResourceSelectionView::GetRuntimeClass() const
{
    return VIEW_CLASS(CResourceSelectionView);
}

void CResourceSelectionView::DisplayObject(CTreeNode* pTarget, CTreeNode* pLibraryFolder,
                                           CTreeNodeCtrl* pOwnerTree, bool bReplaceMode)
{
    // The choice is made among the resources as stored now, another
    // program's included.
    if (pLibraryFolder)
        pLibraryFolder->TakeOutsideChanges();
    m_pNode = pTarget;
    m_pLibraryFolder = pLibraryFolder;
    m_pOwnerTree = pOwnerTree;
    m_bReplaceMode = bReplaceMode;
    // Replace mode names the target in the title, otherwise the library folder; with neither
    // present, a null name goes to the message text.
    CTreeNode* named = bReplaceMode ? pTarget : pLibraryFolder;
    m_sTitle = sGetMessageText(IDS_SELECT_FROM, named ? named->sGetName().c_str() : nullptr);
    m_pTitle->setText(ToQString(m_sTitle));
    m_pButton->setText(ToQString(LexLoadString(bReplaceMode ? IDS_SELECT : IDS_ADD)));
    // A new folder is shown with nothing selected yet, so the button goes off again.
    m_pButton->setEnabled(false);
    m_pTree->Display(pLibraryFolder, 0);
}

bool CResourceSelectionView::bAccepts(CTreeNode* pTarget, CTreeNode* pNode) const
{
    try
    {
        // A null target or node refuses at once, before the target is asked.
        return pTarget && pNode && pTarget->bCanAddSubNode(pNode);
    }
    catch (const std::exception&) // a target that cannot tell refuses
    {
        return false;
    }
}

void CResourceSelectionView::OnTreeNodeSelChanged(CTreeNode* pNode)
{
    m_pButton->setEnabled(bAccepts(m_pNode, pNode));
}

LRESULT CResourceSelectionView::OnTreeNodeMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_TREENODE_DBLCLK)
        if (auto* node = reinterpret_cast<CTreeNode*>(lParam); bAccepts(m_pNode, node))
            OnAdd();
    return 0;
}

void CResourceSelectionView::OnAdd()
{
    CTreeNode* selected = m_pTree->pGetSelectedNode();
    if (!selected || !m_pNode)
        return;
    try
    {
        // The link records both the selected node and its path from the root.
        auto link = std::make_unique<CProxyNode>();
        link->SetResourceNode(selected, selected->sGetPathFromRoot());
        std::unique_ptr<CTreeNode> added;
        if (auto* target = dynamic_cast<CTreeNodePair*>(m_pNode))
        {
            // The pair passes a node pair on to both of its sides: the
            // library side gets the link, the test side a copy of it where
            // it accepts one.
            auto pair = std::make_unique<CTreeNodePair>();
            // With a first side present, the link goes first, and a clone goes second only if the
            // second side accepts it; a null second side makes bAccepts false, so no clone is
            // made.
            if (target->pGetFirst())
            {
                std::unique_ptr<CTreeNode> copy;
                if (bAccepts(target->pGetSecond(), link.get()))
                    copy.reset(link->pClone());
                pair->SetFirst(link.release());
                if (copy)
                    pair->SetSecond(copy.release());
            }
            else if (target->pGetSecond())
                pair->SetSecond(link.release());
            // A target pair with neither side gets an empty pair, and the unreleased link is freed
            // at the end of the try block.
            added = std::move(pair);
        }
        else
            added = std::move(link);
        NODEPOS pos;
        // In replace mode a target without sub-nodes yields null, and the link is added instead.
        CTreeNode* old = m_bReplaceMode ? m_pNode->pGetFirstSubNode(pos) : nullptr;
        if (old)
        {
            // On refusal, added still owns the new node and frees it, and the old node stays in
            // place.
            if (!m_pNode->ReplaceSubNode(old, added.get()))
                return;
            added.release(); // the target owns it now
            // The replaced node is freed here, after the target has taken the new one.
            delete old;
        }
        else
        {
            if (!m_pNode->AddSubNode(added.get(), nullptr))
                return;
            added.release(); // the target owns it now
        }
        // Turned off after an addition until the selection changes again.
        m_pButton->setEnabled(false);
    }
    catch (const std::bad_alloc&)
    {
        ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
    }
    catch (const std::exception& failure)
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &failure, this);
    }
}
