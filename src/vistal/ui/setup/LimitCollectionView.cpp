/*
 * Shows a limit-line folder's sibling folders in a combo and, in a sorted list, the non-default
 * prototypes of the folder chosen there, and adds or deletes prototypes from that list.
 * DisplayObject fills the combo from the parent's sub-nodes and the list from the shown folder.
 * Picking another type refills only the list. Combo entries and list items carry their node
 * pointers as untyped data, which NodeOf reads back. Each refill disables Add and Delete, and they
 * follow the list selection after that.
 */
#include "vistal/ui/setup/LimitCollectionView.h"

#include "support/TreeNode.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/CollectionCommands.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const view_factory::Binding limitCollectionViewBinding(VIEW_CLASS(CLimitCollectionView),
                                                       [](QWidget* parent) {
                                                           return new CLimitCollectionView(parent);
                                                       });

// Reads back a pointer stored as void*; the cast checks no type.
template <class T> T* NodeOf(const QVariant& data)
{
    return static_cast<T*>(data.value<void*>());
}
} // namespace

CLimitCollectionView::CLimitCollectionView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    m_pList = WithControlId(new QListWidget(this), IDC_LIST);
    // The list keeps itself sorted in the item class's ordering as items are added.
    m_pList->setSortingEnabled(true);
    m_pTypes = WithControlId(new QComboBox(this), IDC_TYPE);
    m_pAdd = WithControlId(new QPushButton(this), IDC_ADD);
    m_pAdd->setDefault(true);
    m_pDelete = WithControlId(new QPushButton(this), IDC_DELETE);
    auto* type = new QHBoxLayout;
    auto* typeLabel = WithControlId(new QLabel(this), 1147);
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    type->addWidget(typeLabel);
    type->addWidget(m_pTypes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pDelete);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(type);
    layout->addWidget(WithControlId(new QLabel(this), 1149));
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    SetFormTexts(*this, {{1149, 348}, {IDC_ADD, 1444}, {IDC_DELETE, 1445}, {1147, 411}});

    // activated fires only when the user picks an entry, so the setCurrentIndex in DisplayObject
    // does not fill the list a second time.
    QObject::connect(m_pTypes, &QComboBox::activated, this, [this] { OnSelChangeType(); });
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this,
                     [this] { OnSelChangeList(); });
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkList(); });
    QObject::connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    QObject::connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

const CRuntimeClass* CLimitCollectionView::GetRuntimeClass() const
{
    return VIEW_CLASS(CLimitCollectionView);
}

void CLimitCollectionView::DisplayObject(CTreeNode* pNode)
{
    m_pNode = pNode;
    // Clearing first leaves an empty combo and list with both buttons disabled for a null node or
    // a node without a parent.
    m_pTypes->clear();
    FillList(nullptr);
    CTreeNode* parent = pNode ? pNode->pGetParent() : nullptr;
    if (!parent)
        return;
    NODEPOS pos{};
    for (CTreeNode* folder = parent->pGetFirstSubNode(pos); folder;
         folder = parent->pGetNextSubNode(pos))
    {
        m_pTypes->addItem(ToQString(folder->sGetName()), QVariant::fromValue<void*>(folder));
        if (folder == pNode)
        {
            // The shown folder becomes the current entry and its prototypes are listed; the other
            // folders are only added as entries.
            m_pTypes->setCurrentIndex(m_pTypes->count() - 1);
            FillList(folder);
        }
    }
}

void CLimitCollectionView::FillList(CTreeNode* pFolder)
{
    m_pAdd->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pList->clear();
    if (!pFolder)
        return;
    NODEPOS pos{};
    for (CTreeNode* proto = pFolder->pGetFirstProtoSubNode(pos); proto;
         proto = pFolder->pGetNextProtoSubNode(pos))
    {
        // Default prototypes are never offered for Add or Delete.
        if (proto->bIsDefaultProto())
            continue;
        auto* item = new CReadingOrderItem(ToQString(proto->sGetName()));
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(proto));
        m_pList->addItem(item);
    }
}

CTreeNode* CLimitCollectionView::pGetChosenFolder() const
{
    // With no current entry (index -1) the result is null.
    return m_pTypes->currentIndex() < 0 ? nullptr : NodeOf<CTreeNode>(m_pTypes->currentData());
}

CTreeNode* CLimitCollectionView::pGetSelectedProto() const
{
    const QListWidgetItem* item = m_pList->currentItem();
    // The current item counts only while it is also selected.
    if (!item || !item->isSelected())
        return nullptr;
    return NodeOf<CTreeNode>(item->data(Qt::UserRole));
}

void CLimitCollectionView::OnSelChangeType()
{
    FillList(pGetChosenFolder());
}

void CLimitCollectionView::OnSelChangeList()
{
    const bool bSelected = !m_pList->selectedItems().isEmpty();
    m_pAdd->setEnabled(bSelected);
    m_pDelete->setEnabled(bSelected);
}

void CLimitCollectionView::OnAdd()
{
    // The copy goes to the displayed node, m_pNode, not to the folder chosen in the combo.
    AddFromPrototype(this, m_pNode, pGetSelectedProto());
}

void CLimitCollectionView::OnDblclkList()
{
    // The add selects the new node in the tree, which replaces this pane:
    // it runs once the list has returned from its double click (a pane
    // replaced before then drops it).
    QMetaObject::invokeMethod(
        this, [this] { OnAdd(); }, Qt::QueuedConnection);
}

void CLimitCollectionView::OnDelete()
{
    // The list entry is removed only when DeletePrototype returns true; otherwise the list stays
    // as it was.
    if (DeletePrototype(this, pGetChosenFolder(), pGetSelectedProto()))
        delete m_pList->currentItem();
}
