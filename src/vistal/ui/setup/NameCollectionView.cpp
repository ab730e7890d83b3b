/*
 * Builds the view of a folder's prototypes and wires its list and buttons. DisplayObject refills
 * the list from the node's prototype subnodes, and a selection change enables Add and Delete. Both
 * buttons act on the prototype looked up by the selected entry's text, so each list entry has to
 * stay exactly a prototype's name.
 */
#include "vistal/ui/setup/NameCollectionView.h"

#include "support/TreeNode.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/CollectionCommands.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Registers this class with the view factory, which builds the view by the class's runtime class.
const view_factory::Binding nameCollectionViewBinding(VIEW_CLASS(CNameCollectionView),
                                                      [](QWidget* parent)
                                                      { return new CNameCollectionView(parent); });
} // namespace

CNameCollectionView::CNameCollectionView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    m_pName = WithControlId(new QLabel(this), IDC_NAME);
    m_pName->setTextFormat(Qt::PlainText);
    m_pList = WithControlId(new QListWidget(this), IDC_LIST);
    // Because the list is sorted, its rows are not in subnode order, so lookups go by text and
    // never by row.
    m_pList->setSortingEnabled(true);
    m_pAdd = WithControlId(new QPushButton(this), IDC_ADD);
    m_pAdd->setDefault(true);
    m_pDelete = WithControlId(new QPushButton(this), IDC_DELETE);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pDelete);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pName);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    SetFormTexts(*this, {{IDC_ADD, 1444}, {IDC_DELETE, 1445}});

    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this,
                     [this] { OnSelChangeListCollection(); });
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this,
                     [this] { OnDblclkListCollection(); });
    QObject::connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    QObject::connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

const CRuntimeClass* CNameCollectionView::GetRuntimeClass() const
{
    return VIEW_CLASS(CNameCollectionView);
}

void CNameCollectionView::DisplayObject(CTreeNode* pNode)
{
    m_pNode = pNode;
    // Both buttons start disabled because the refilled list has no selection;
    // OnSelChangeListCollection enables them once the user picks an entry.
    m_pAdd->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pList->clear();
    // Delete stays hidden unless the loop below meets at least one prototype that is not
    // read-only.
    m_pDelete->setVisible(false);
    // With a null node the label is empty and the early return leaves the list empty.
    m_sName = pNode ? pNode->sGetNameAndNumber() : CString();
    m_pName->setText(ToQString(m_sName));
    if (!pNode)
        return;
    NODEPOS pos{};
    for (CTreeNode* proto = pNode->pGetFirstProtoSubNode(pos); proto;
         proto = pNode->pGetNextProtoSubNode(pos))
    {
        if (proto->bIsDefaultProto())
            continue;
        m_pList->addItem(new CReadingOrderItem(ToQString(proto->sGetName())));
        if (!proto->bIsReadOnly())
            m_pDelete->setVisible(true);
    }
}

CTreeNode* CNameCollectionView::pGetSelectedProto() const
{
    const QListWidgetItem* item = m_pList->currentItem();
    // The current item can outlive its selection, so an unselected current item counts as no
    // selection.
    if (!m_pNode || !item || !item->isSelected())
        return nullptr;
    return m_pNode->pGetProtoSubNode(FromQString(item->text()));
}

void CNameCollectionView::OnSelChangeListCollection()
{
    const bool bSelected = !m_pList->selectedItems().isEmpty();
    const CTreeNode* proto = pGetSelectedProto();
    m_pAdd->setEnabled(bSelected);
    // Delete is disabled only when the selected name resolves to a read-only prototype.
    m_pDelete->setEnabled(bSelected && !(proto && proto->bIsReadOnly()));
}

void CNameCollectionView::OnAdd()
{
    AddFromPrototype(this, m_pNode, pGetSelectedProto());
}

void CNameCollectionView::OnDblclkListCollection()
{
    // The add selects the new node in the tree, which replaces this pane:
    // it runs once the list has returned from its double click (a pane
    // replaced before then drops it).
    QMetaObject::invokeMethod(
        this, [this] { OnAdd(); }, Qt::QueuedConnection);
}

void CNameCollectionView::OnDelete()
{
    CTreeNode* proto = pGetSelectedProto();
    // The entry is removed from the list only when DeletePrototype reports success; on failure the
    // list is left as it was.
    if (DeletePrototype(this, m_pNode, proto))
        delete m_pList->currentItem();
}
