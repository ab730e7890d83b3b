/*
 * Shows a CTreeNode hierarchy in a QTreeWidget. Each item keeps its node's address, icon index,
 * enabled state and invalid flag in item roles, and ShowIcon composes them into one picture. The
 * control registers as a view of the root, so the model's add, delete, modify and rename messages
 * reach WindowProc, which updates the items and passes the message on to the owner. Through Tell
 * the owner is asked for the enabled and valid state to show and may veto enable changes and
 * renames; selection changes, clicks and label edits reach it directly. Suppress holds selection
 * notices back while the control rebuilds or moves items itself.
 */
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "support/TreeNode.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"
#include "widgery/ui/QtText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <vector>

namespace
{
constexpr unsigned int IDS_ENTER_NAME = 4805;
constexpr int ICON_SIZE = 16;
// The state picture, a gap, then the node's icon.
constexpr int ICON_LEFT = ICON_SIZE + 2;
// The decoration holds both pictures: 18 + 16 = 34 pixels wide and 16 high. setIconSize gives
// every item this size.
const QSize DECORATION_SIZE(ICON_LEFT + ICON_SIZE, ICON_SIZE);
// Icons every tree shows: the closed and open folder and the plain node.
constexpr unsigned int PRELOADED_ICONS[] = {145, 144, CTreeNodeCtrl::DEFAULT_ICON};

// A state picture: a small box, empty for a disabled node and ticked for an
// enabled one.
QImage DrawStatePicture(bool bEnabled)
{
    // A transparent premultiplied image, so only the box and the tick cover the row's background.
    QImage picture(ICON_SIZE, ICON_SIZE, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(96, 96, 96), 1));
    painter.setBrush(Qt::white);
    // The half-pixel offsets put the 1-pixel antialiased outline on whole pixels.
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (bEnabled)
    {
        painter.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{4.5, 8.0}, {7.0, 10.5}, {11.5, 5.0}};
        painter.drawPolyline(tick, 3);
    }
    return picture;
}

// The class-wide pictures, made on first need on the user-interface thread
// and kept until the program ends (as images, which outlive the application
// object).
struct ImageLists
{
    std::vector<QImage> normal;
    std::map<unsigned int, int> ids; // icon number -> index in normal
    std::vector<QImage> state;       // index 0 unused, then disabled, enabled
    int nInvalid = -1;               // the invalid overlay's index in normal

    // Loads an icon, appends its image and records its index under the icon number. A missing icon
    // gives -1 and is not recorded, so the next request tries to load it again.
    int nAdd(unsigned int nIcon)
    {
        const QIcon icon = LexLoadIcon(nIcon, ICON_SIZE, ICON_SIZE);
        if (icon.isNull())
            return -1;
        normal.push_back(icon.pixmap(ICON_SIZE, ICON_SIZE).toImage());
        const int index = static_cast<int>(normal.size()) - 1;
        ids[nIcon] = index;
        return index;
    }

    ImageLists()
    {
        for (unsigned int nIcon : PRELOADED_ICONS)
            nAdd(nIcon);
        // The invalid overlay is added after the preloaded icons; when it cannot be loaded its
        // index is -1, which keeps every OVERLAY_ROLE false.
        nInvalid = nAdd(CTreeNodeCtrl::INVALID_ICON);
        state = {QImage(), DrawStatePicture(false), DrawStatePicture(true)};
    }
};

ImageLists& Lists()
{
    // A function-local static, built on the first call and shared by every control.
    static ImageLists lists;
    return lists;
}

// The children of parent, or the top-level items for null.
int nChildCount(QTreeWidget& tree, QTreeWidgetItem* pParent)
{
    return pParent ? pParent->childCount() : tree.topLevelItemCount();
}

// These helpers let top-level items be handled like the children of a null parent.
QTreeWidgetItem* pChild(QTreeWidget& tree, QTreeWidgetItem* pParent, int nIndex)
{
    return pParent ? pParent->child(nIndex) : tree.topLevelItem(nIndex);
}

int nIndexOf(QTreeWidget& tree, QTreeWidgetItem* pItem)
{
    return pItem->parent() ? pItem->parent()->indexOfChild(pItem) : tree.indexOfTopLevelItem(pItem);
}
} // namespace

int CTreeNodeCtrl::nShowBox(unsigned int nId, unsigned int nType, QWidget* pParent,
                            unsigned int nCaptionId)
{
    // The text and the box id come from the string table. The caption comes from nCaptionId, else
    // the application's name, else it is empty when there is no application. The result is the
    // message box's answer.
    CMessageBoxRequest request;
    request.sText = LexLoadString(nId);
    IApplication* app = pGetApp();
    request.sCaption =
        nCaptionId ? LexLoadString(nCaptionId) : (app ? app->sGetAppName() : CString());
    request.nType = nType;
    request.nId = nId;
    request.pParent = pParent;
    return user_messages::Get().nMessageBox(request);
}

std::vector<CTreeNode*> CTreeNodeCtrl::SubNodes(CTreeNode* pNode)
{
    std::vector<CTreeNode*> nodes;
    NODEPOS pos;
    // The sub-nodes are copied in model order, so callers can recurse or insert items while
    // looping over a plain vector.
    for (CTreeNode* sub = pNode->pGetFirstSubNode(pos); sub; sub = pNode->pGetNextSubNode(pos))
        nodes.push_back(sub);
    return nodes;
}

// Holds the selection notices back from the owner while it lives.
class CTreeNodeCtrl::Suppress
{
public:
    // A counter rather than a flag: nested scopes stack, and notices resume only when the last one
    // ends.
    explicit Suppress(CTreeNodeCtrl& ctrl) : m_ctrl(ctrl) { ++m_ctrl.m_nSuppressSelNotice; }
    ~Suppress() { --m_ctrl.m_nSuppressSelNotice; }
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;

private:
    CTreeNodeCtrl& m_ctrl;
};

// The label editor: it shows the node's plain name, hands the new text to
// the rename steps of the control instead of writing the item, and keeps
// Return, Delete, Escape and Ctrl keys from the window's shortcuts while it
// is open.
class CTreeNodeCtrl::LabelDelegate : public QStyledItemDelegate
{
public:
    explicit LabelDelegate(CTreeNodeCtrl& ctrl) : QStyledItemDelegate(&ctrl), m_ctrl(ctrl) {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        CTreeNode* node = m_ctrl.pGetNodeFromItem(m_ctrl.itemFromIndex(index));
        // The editor starts with the plain name, not the item's text, which adds the number.
        if (line && node)
            line->setText(ToQString(node->sGetName()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_ctrl.itemFromIndex(index);
        // The item is never written here. EndLabelEdit decides, and only a rename that went
        // through changes the text, through ShowRenamed.
        if (line && item)
            m_ctrl.EndLabelEdit(item, FromQString(line->text()));
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Accepting ShortcutOverride makes Qt deliver these keys to the editor as key presses
        // instead of firing window shortcuts; Delete, for example, removes a character.
        if (event->type() == QEvent::ShortcutOverride)
        {
            auto* key = static_cast<QKeyEvent*>(event);
            const int code = key->key();
            if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Delete ||
                code == Qt::Key_Escape || (key->modifiers() & Qt::ControlModifier))
            {
                event->accept();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    CTreeNodeCtrl& m_ctrl;
};

CTreeNodeCtrl::CTreeNodeCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // An edit opens on a click on the item already selected or on the edit key, and edit() below
    // may still refuse it.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(DECORATION_SIZE);
    setItemDelegate(new LabelDelegate(*this));
    // The owner hears of a selection change, with the node now selected (null when none), unless a
    // Suppress is alive.
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this]
            {
                if (m_nSuppressSelNotice == 0 && m_pOwner)
                    m_pOwner->OnTreeNodeSelChanged(pGetSelectedNode());
            });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
}

CTreeNodeCtrl::~CTreeNodeCtrl()
{
    // The owner is cleared and signals are blocked first, so clearing the items tells nobody
    // anything.
    m_pOwner = nullptr;
    blockSignals(true);
    if (m_pRoot)
    {
        try
        {
            // Leaving the root's views stops the model from sending further messages to this
            // control.
            m_pRoot->RemoveView(this);
        }
        catch (const std::exception&) // the root is going too; nothing is left to tell
        {
        }
    }
    clear();
}

LRESULT CTreeNodeCtrl::Tell(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Without an owner each question keeps its default: a value passed by pointer is left
    // unchanged, and 0 means no veto.
    return m_pOwner ? m_pOwner->OnTreeNodeMessage(message, wParam, lParam) : 0;
}

// --- Images ---

int CTreeNodeCtrl::nFindOrCreateImage(unsigned int nIcon)
{
    ImageLists& lists = Lists();
    const auto found = lists.ids.find(nIcon);
    // The shared index of the icon, loaded on first use; -1 when it cannot be loaded.
    return found != lists.ids.end() ? found->second : lists.nAdd(nIcon);
}

QPixmap CTreeNodeCtrl::GetImage(int nIndex)
{
    const ImageLists& lists = Lists();
    // An index out of range, -1 included, gives a null pixmap, which ShowIcon skips.
    return nIndex >= 0 && nIndex < static_cast<int>(lists.normal.size())
               ? QPixmap::fromImage(lists.normal[nIndex])
               : QPixmap();
}

QPixmap CTreeNodeCtrl::GetStateImage(int nState)
{
    const ImageLists& lists = Lists();
    // Only positive states draw; -1 (no state shown) and 0 give no picture.
    return nState > 0 && nState < static_cast<int>(lists.state.size())
               ? QPixmap::fromImage(lists.state[nState])
               : QPixmap();
}

// Composes the item's picture: state picture, icon, invalid overlay.
void CTreeNodeCtrl::ShowIcon(QTreeWidgetItem* pItem)
{
    QPixmap picture(DECORATION_SIZE);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The layers go in order: the state picture at x 0, the icon at x 18, and the overlay on top
    // of the icon.
    const QPixmap state = GetStateImage(pItem->data(0, STATE_ROLE).toInt());
    if (!state.isNull())
        painter.drawPixmap(0, 0, state);
    const QPixmap image = GetImage(pItem->data(0, IMAGE_ROLE).toInt());
    if (!image.isNull())
        painter.drawPixmap(ICON_LEFT, 0, image);
    if (pItem->data(0, OVERLAY_ROLE).toBool())
        painter.drawPixmap(ICON_LEFT, 0, GetImage(Lists().nInvalid));
    painter.end();
    pItem->setIcon(0, QIcon(picture));
}

// The enabled state the owner lets the item show; no picture for a node
// that does not show it.
void CTreeNodeCtrl::ShowState(QTreeWidgetItem* pItem, CTreeNode* pNode)
{
    // -1 marks an item without a state picture; GetStatePictureRect and ToggleEnable use it to
    // ignore clicks there.
    int nState = -1;
    if (pNode->bShowEnabledState())
    {
        bool bEnabled = pNode->bIsEnabled();
        // The owner may overwrite bEnabled through the pointer; without an owner the node's own
        // flag is shown.
        Tell(WM_TREENODE_GET_ENABLE, reinterpret_cast<WPARAM>(&bEnabled),
             reinterpret_cast<LPARAM>(pNode));
        nState = bEnabled ? STATE_ENABLED : STATE_DISABLED;
    }
    pItem->setData(0, STATE_ROLE, nState);
}

// --- Items and nodes ---

CTreeNode* CTreeNodeCtrl::pGetNodeFromItem(const QTreeWidgetItem* pItem) const
{
    // Reads back the address AssignNodeToItem stored as an integer; a null item gives null.
    return pItem ? reinterpret_cast<CTreeNode*>(pItem->data(0, NODE_ROLE).value<quintptr>())
                 : nullptr;
}

bool CTreeNodeCtrl::bHasChildren(CTreeNode* pNode) const
{
    NODEPOS pos;
    return pNode && pNode->pGetFirstSubNode(pos) != nullptr;
}

void CTreeNodeCtrl::AssignNodeToItem(QTreeWidgetItem* pItem, CTreeNode* pNode, bool bKeepSubItems)
{
    if (!bKeepSubItems)
    {
        // Old sub-items are deleted under Suppress, because taking out a selected child would
        // otherwise tell the owner in the middle of the rebuild.
        const Suppress suppress(*this);
        qDeleteAll(pItem->takeChildren());
    }
    pItem->setText(0, ToQString(pNode->sGetNameAndNumber()));
    pItem->setData(0, NODE_ROLE, QVariant::fromValue(reinterpret_cast<quintptr>(pNode)));
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    const unsigned int nIcon = pNode->nGetIconRsrcID(false);
    // Icon 0 from the node means it has no icon of its own, so the plain node icon is used.
    pItem->setData(0, IMAGE_ROLE, nFindOrCreateImage(nIcon ? nIcon : DEFAULT_ICON));
    ShowState(pItem, pNode);
    bool bValid = pNode->bIsValid();
    // The owner may overwrite the validity as it does the enabled state.
    Tell(WM_TREENODE_GET_VALID, reinterpret_cast<WPARAM>(&bValid), reinterpret_cast<LPARAM>(pNode));
    // The flag is set only when the overlay image exists, so ShowIcon never draws a missing image.
    pItem->setData(0, OVERLAY_ROLE, !bValid && Lists().nInvalid >= 0);
    ShowIcon(pItem);
    // The whole subtree's items are built at once, recursively through pInsertItem.
    if (!bKeepSubItems)
        for (CTreeNode* sub : SubNodes(pNode))
            pInsertItem(pItem, pItem->childCount(), sub);
    // The arrow follows the model's sub-nodes, so a node with sub-nodes always shows it.
    pItem->setChildIndicatorPolicy(bHasChildren(pNode)
                                       ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* CTreeNodeCtrl::pInsertItem(QTreeWidgetItem* pParentItem, int nIndex,
                                            CTreeNode* pNode)
{
    auto* item = new QTreeWidgetItem();
    // The item is put in the tree before it is filled, so its sub-items are built under an item
    // that already has its place.
    if (pParentItem)
        pParentItem->insertChild(nIndex, item);
    else
        insertTopLevelItem(nIndex, item);
    AssignNodeToItem(item, pNode, false);
    return item;
}

QTreeWidgetItem* CTreeNodeCtrl::pFindNode(QTreeWidgetItem* pItem, CTreeNode* pNode,
                                          bool bMatchPairs) const
{
    // A depth-first search of the item's subtree. With bMatchPairs, an item showing a pair also
    // matches either of the pair's two nodes.
    CTreeNode* shown = pGetNodeFromItem(pItem);
    if (shown == pNode)
        return pItem;
    if (bMatchPairs)
        if (auto* pair = dynamic_cast<CTreeNodePair*>(shown);
            pair && (pair->pGetFirst() == pNode || pair->pGetSecond() == pNode))
            return pItem;
    for (int i = 0; i < pItem->childCount(); ++i)
        if (QTreeWidgetItem* found = pFindNode(pItem->child(i), pNode, bMatchPairs))
            return found;
    return nullptr;
}

QTreeWidgetItem* CTreeNodeCtrl::hGetItemFromNode(CTreeNode* pNode, bool bMatchPairs) const
{
    // A null node finds nothing.
    if (!pNode)
        return nullptr;
    auto matches = [&](QTreeWidgetItem* item)
    {
        if (!item)
            return false;
        CTreeNode* shown = pGetNodeFromItem(item);
        if (shown == pNode)
            return true;
        auto* pair = bMatchPairs ? dynamic_cast<CTreeNodePair*>(shown) : nullptr;
        return pair && (pair->pGetFirst() == pNode || pair->pGetSecond() == pNode);
    };
    // The selected item, its parent and its children are checked before the search of every
    // top-level subtree. The first match wins, so a node shown twice is found near the selection
    // first.
    QTreeWidgetItem* selected = pSelectedItem();
    if (matches(selected))
        return selected;
    if (selected && matches(selected->parent()))
        return selected->parent();
    for (int i = 0; selected && i < selected->childCount(); ++i)
        if (matches(selected->child(i)))
            return selected->child(i);
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = pFindNode(topLevelItem(i), pNode, bMatchPairs))
            return found;
    return nullptr;
}

QTreeWidgetItem* CTreeNodeCtrl::pSelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // In single-selection mode at most one item is selected.
    return selected.isEmpty() ? nullptr : selected.first();
}

void CTreeNodeCtrl::SelectItem(QTreeWidgetItem* pItem)
{
    // In single-selection mode setCurrentItem also selects, which tells the owner unless a
    // Suppress is alive.
    setCurrentItem(pItem);
}

void CTreeNodeCtrl::ClearSelection()
{
    // Both the current item and the selection are cleared, so no item stays current.
    setCurrentItem(nullptr);
    clearSelection();
}

CTreeNode* CTreeNodeCtrl::pGetSelectedNode() const
{
    return pGetNodeFromItem(pSelectedItem());
}

CTreeNode* CTreeNodeCtrl::pGetSelectedNodeParent() const
{
    QTreeWidgetItem* selected = pSelectedItem();
    // A selected top-level item has no parent node, so the answer is null.
    return selected ? pGetNodeFromItem(selected->parent()) : nullptr;
}

CString CTreeNodeCtrl::sGetNodePath(CTreeNode* pNode) const
{
    CString path;
    // Joins the item texts from the top down with "^": an item "B" under "A" gives "A^B". A node
    // without an item gives an empty path.
    for (QTreeWidgetItem* item = hGetItemFromNode(pNode); item; item = item->parent())
        path =
            path.IsEmpty() ? FromQString(item->text(0)) : FromQString(item->text(0)) + "^" + path;
    return path;
}

// --- Showing a tree ---

void CTreeNodeCtrl::Display(CTreeNode* pRoot, int nShowRoot)
{
    if (m_pRoot)
    {
        // The old tree's expansion is saved into its nodes, but only when a new root follows.
        if (pRoot)
            SaveExpandInfo(m_pRoot);
        try
        {
            m_pRoot->RemoveView(this);
        }
        catch (const std::exception&) // a root that cannot let go sends to a gone view harmlessly
        {
        }
    }
    {
        // Clearing the items would otherwise tell the owner of an empty selection.
        const Suppress suppress(*this);
        ClearSelection();
        clear();
    }
    m_pRoot = pRoot;
    if (!pRoot)
        return;
    // Registering as a view lets the new model's changes reach WindowProc.
    pRoot->AddView(this);
    // The root gets its own item when it has no children or nShowRoot is non-zero. Otherwise its
    // sub-nodes become the top-level items, and no saved expansion is restored.
    if (!bHasChildren(pRoot) || nShowRoot != 0)
    {
        expandItem(pInsertItem(nullptr, 0, pRoot));
        LoadExpandInfo(pRoot);
    }
    else
    {
        for (CTreeNode* sub : SubNodes(pRoot))
            pInsertItem(nullptr, topLevelItemCount(), sub);
    }
}

void CTreeNodeCtrl::SaveExpandInfo(CTreeNode* pNode)
{
    // Every descendant stores 1 or 0; a node without an item stores 0.
    for (CTreeNode* sub : SubNodes(pNode))
    {
        QTreeWidgetItem* item = hGetItemFromNode(sub);
        sub->SetExpanded(item && item->isExpanded() ? 1 : 0);
        SaveExpandInfo(sub);
    }
}

void CTreeNodeCtrl::LoadExpandInfo(CTreeNode* pNode)
{
    // Parents expand before their children are looked up, so a child's item is found after its
    // parent's items were rebuilt on expansion.
    for (CTreeNode* sub : SubNodes(pNode))
    {
        if (sub->GetExpanded())
            if (QTreeWidgetItem* item = hGetItemFromNode(sub))
                expandItem(item);
        LoadExpandInfo(sub);
    }
}

// A stored node's sub-items are built again from the model when it opens;
// the icon follows the open or closed state.
void CTreeNodeCtrl::OnItemExpanded(QTreeWidgetItem* pItem, bool bExpanded)
{
    CTreeNode* node = pGetNodeFromItem(pItem);
    if (!node)
        return;
    // Only expanding rebuilds the sub-items; collapsing keeps them.
    if (bExpanded && node->pGetDB())
        AssignNodeToItem(pItem, node, false);
    // The open or closed icon is asked of the node each time; when it cannot be loaded the
    // previous icon stays.
    const int index = nFindOrCreateImage(node->nGetIconRsrcID(bExpanded));
    if (index >= 0)
    {
        pItem->setData(0, IMAGE_ROLE, index);
        ShowIcon(pItem);
    }
}

// --- Changes from the model ---

void CTreeNodeCtrl::AddSubNode(CTreeNode* pParent, CTreeNode* pNode)
{
    QTreeWidgetItem* parentItem = hGetItemFromNode(pParent);
    // Nothing is added when the parent has no item or no node is given.
    if (!parentItem || !pNode)
        return;
    int index = parentItem->childCount();
    // A typed, numbered node goes before the first child with a higher number, so with numbers 1,
    // 2 and 5 a new 3 gets index 2. Any other node follows the item of its preceding sibling in
    // the model, goes first when it is the model's first, and is appended when no place is found.
    if (pNode->nGetType() != 0 && pNode->nGetNumber() > 0)
    {
        for (int i = 0; i < parentItem->childCount(); ++i)
        {
            CTreeNode* child = pGetNodeFromItem(parentItem->child(i));
            if (child && child->nGetNumber() > pNode->nGetNumber())
            {
                index = i;
                break;
            }
        }
    }
    else
    {
        const std::vector<CTreeNode*> subs = SubNodes(pParent);
        const auto at = std::find(subs.begin(), subs.end(), pNode);
        if (at == subs.begin())
            index = 0;
        else if (at != subs.end())
            if (QTreeWidgetItem* before = hGetItemFromNode(*(at - 1));
                before && before->parent() == parentItem)
                index = parentItem->indexOfChild(before) + 1;
    }
    pInsertItem(parentItem, index, pNode);
    parentItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // The parent is expanded so that the new item can be seen.
    ExpandNode(pParent, false);
    // The owner is told with the pair, which lives only during the call.
    TREENODE_PAIR record(pParent, pNode);
    Tell(WM_TREENODE_ADDED, 0, reinterpret_cast<LPARAM>(&record));
}

void CTreeNodeCtrl::ReplaceNode(CTreeNode* pOld, CTreeNode* pReplacement)
{
    QTreeWidgetItem* item = hGetItemFromNode(pOld);
    if (!item)
        return;
    // With no other node to show, only the item's text, icon and state are refreshed, and its
    // sub-items stay.
    if (!pReplacement || pReplacement == pOld)
    {
        AssignNodeToItem(item, pOld, true);
        return;
    }
    const Suppress suppress(*this);
    // The selected item is deselected and selected again around the rebuild, all under Suppress,
    // so the owner gets no notice.
    const bool bSelected = item == pSelectedItem();
    if (bSelected)
        ClearSelection();
    AssignNodeToItem(item, pReplacement, false);
    if (bSelected)
        SelectItem(item);
}

void CTreeNodeCtrl::MoveNode(CTreeNode* pNode, int nStep)
{
    QTreeWidgetItem* item = hGetItemFromNode(pNode);
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent();
    // Swaps what two neighbouring items show instead of moving items: pNode's item takes the
    // sibling's node and the sibling takes pNode, both rebuilt collapsed. The selection follows
    // pNode to its new item.
    const int sibling = nIndexOf(*this, item) + nStep;
    // A step past either end does nothing: moving the first item up gives 0 - 1 = -1.
    if (sibling < 0 || sibling >= nChildCount(*this, parent))
        return;
    QTreeWidgetItem* other = pChild(*this, parent, sibling);
    CTreeNode* otherNode = pGetNodeFromItem(other);
    const Suppress suppress(*this);
    const bool bSelected = item == pSelectedItem();
    collapseItem(item);
    collapseItem(other);
    AssignNodeToItem(other, pNode, false);
    AssignNodeToItem(item, otherNode, false);
    if (bSelected)
        SelectItem(other);
}

void CTreeNodeCtrl::MoveNodeUp(CTreeNode* pNode)
{
    MoveNode(pNode, -1);
}

void CTreeNodeCtrl::MoveNodeDown(CTreeNode* pNode)
{
    MoveNode(pNode, 1);
}

void CTreeNodeCtrl::RemoveNode(CTreeNode* pNode)
{
    QTreeWidgetItem* item = hGetItemFromNode(pNode);
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent();
    QTreeWidgetItem* next = nullptr;
    bool bSelected = false;
    {
        const Suppress suppress(*this);
        bSelected = item == pSelectedItem();
        if (bSelected)
            ClearSelection();
        // The neighbour to select is chosen before the item goes: the next sibling, else the
        // previous one, else the parent.
        const int index = nIndexOf(*this, item);
        next = pChild(*this, parent, index + 1);
        if (!next && index > 0)
            next = pChild(*this, parent, index - 1);
        // Deleting the item deletes its sub-items too.
        delete item;
    }
    // Without a next sibling the item was its parent's only child, so the parent loses its arrow.
    if (parent && !next)
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    // The new selection is made outside Suppress, so the owner hears of it.
    if (bSelected && (next || parent))
        SelectItem(next ? next : parent);
}

void CTreeNodeCtrl::SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand,
                               bool bExpandSubNodes)
{
    QTreeWidgetItem* item = hGetItemFromNode(pNode, true);
    if (!item)
        return;
    scrollToItem(item);
    // Scrolling can expand collapsed ancestors, and expanding a stored node rebuilds its
    // sub-items, so the item is looked up again.
    item = hGetItemFromNode(pNode, true);
    if (!item)
        return;
    SelectItem(item);
    if (bExpand)
    {
        expandItem(item);
        if (bExpandSubNodes)
            for (CTreeNode* sub : SubNodes(pNode))
                ExpandNode(sub, true);
    }
    if (bCollapseOthers)
    {
        // Every other top-level branch is collapsed; the node's own branch stays as it is.
        QTreeWidgetItem* top = hGetItemFromNode(pNode, true);
        while (top && top->parent())
            top = top->parent();
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (topLevelItem(i) != top)
                collapseItem(topLevelItem(i));
    }
}

void CTreeNodeCtrl::ExpandNode(CTreeNode* pNode, bool bExpandSubNodes)
{
    QTreeWidgetItem* item = hGetItemFromNode(pNode, true);
    if (!item)
        return;
    scrollToItem(item);
    // The lookup is repeated after scrolling for the same reason as in SelectNode.
    if (QTreeWidgetItem* again = hGetItemFromNode(pNode, true))
        expandItem(again);
    // The whole subtree below is expanded through the model's sub-nodes.
    if (bExpandSubNodes)
        for (CTreeNode* sub : SubNodes(pNode))
            ExpandNode(sub, true);
}

LRESULT CTreeNodeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // The model's notices update the items first and then go on to the owner; AddSubNode tells the
    // owner of an addition itself.
    case WM_TREENODE_ADDED:
        if (const auto* record = reinterpret_cast<const TREENODE_PAIR*>(lParam))
            AddSubNode(record->first, record->second);
        return 0;
    case WM_TREENODE_DELETED:
        // The owner is told after the deleted node's item is gone.
        RemoveNode(reinterpret_cast<CTreeNode*>(lParam));
        Tell(message, wParam, lParam);
        return 0;
    case WM_TREENODE_MODIFIED:
        if (const auto* record = reinterpret_cast<const TREENODE_PAIR*>(lParam))
            ReplaceNode(record->first, record->second);
        Tell(message, wParam, lParam);
        return 0;
    case WM_TREENODE_RENAMED:
    {
        auto* node = reinterpret_cast<CTreeNode*>(lParam);
        // A rename passes the node as its own replacement, so the item is refreshed in place and
        // keeps its sub-items.
        ReplaceNode(node, node);
        Tell(message, wParam, lParam);
        return 0;
    }
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

// --- Enable state ---

QRect CTreeNodeCtrl::GetStatePictureRect(QTreeWidgetItem* pItem) const
{
    // Builds the style option Qt paints the item with to find its decoration rectangle; the state
    // picture is that rectangle's left 16 pixels. An item without a state picture gets no
    // rectangle.
    if (!pItem || pItem->data(0, STATE_ROLE).toInt() < 0)
        return QRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(pItem);
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = pItem->icon(0);
    option.text = pItem->text(0);
    option.decorationSize = DECORATION_SIZE;
    const QRect decoration =
        style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    return QRect(decoration.topLeft(), QSize(ICON_SIZE, decoration.height()));
}

void CTreeNodeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    // A left click on the state picture toggles the enabled state and is not passed on, so it
    // neither selects the item nor starts an edit.
    if (event->button() == Qt::LeftButton && item && GetStatePictureRect(item).contains(at))
    {
        ToggleEnable(item);
        event->accept();
    }
    else
        QTreeWidget::mousePressEvent(event);
    // The click goes on to the owner, with the node now under the cursor.
    if (event->button() == Qt::LeftButton && m_pOwner)
        m_pOwner->OnTreeNodeClick(pGetNodeFromItem(itemAt(at)));
}

void CTreeNodeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    // Only a double click inside an item's rectangle is reported.
    if (item && visualItemRect(item).contains(at))
        Tell(WM_TREENODE_DBLCLK, 0, reinterpret_cast<LPARAM>(pGetNodeFromItem(item)));
}

void CTreeNodeCtrl::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    // On release, Space toggles the selected node's enabled state; repeats and hidden controls are
    // ignored.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isVisible())
        if (QTreeWidgetItem* item = pSelectedItem())
            ToggleEnable(item);
    // Delete is ignored while a label is being edited and when bRefusedByRun refuses the selected
    // node.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat() && state() != EditingState &&
        !bRefusedByRun(pGetSelectedNode()))
        OnDelete();
}

// Asks the owner, then enables the node with its ancestors, or disables the
// node's subtree.
void CTreeNodeCtrl::ToggleEnable(QTreeWidgetItem* pItem)
{
    CTreeNode* node = pGetNodeFromItem(pItem);
    // There is no toggle for a node without a state picture, or when bRefusedByRun refuses it.
    if (!node || pItem->data(0, STATE_ROLE).toInt() < 0 || bRefusedByRun(node))
        return;
    // The toggle starts from the state the owner shows, which need not be the node's own flag.
    bool bEnabled = node->bIsEnabled();
    Tell(WM_TREENODE_GET_ENABLE, reinterpret_cast<WPARAM>(&bEnabled),
         reinterpret_cast<LPARAM>(node));
    const bool bNew = !bEnabled;
    // A non-zero answer from the owner vetoes the change; without an owner Tell returns 0 and the
    // change goes ahead.
    if (Tell(WM_TREENODE_ENABLE_CHANGING, bNew ? 1 : 0, reinterpret_cast<LPARAM>(node)) != 0)
        return;
    SetEnabledRecursively(pItem, bNew);
}

// Enabling enables the ancestors first, then the item's subtree; disabling
// disables the subtree.
void CTreeNodeCtrl::SetEnabledRecursively(QTreeWidgetItem* pItem, bool bEnable)
{
    const CWaitCursor wait;
    try
    {
        if (bEnable)
        {
            // Ancestors are collected bottom up into the front of the deque and enabled root
            // first: enabling C in A^B^C enables A, then B, then C's subtree.
            std::deque<QTreeWidgetItem*> ancestors;
            for (QTreeWidgetItem* up = pItem->parent(); up; up = up->parent())
                ancestors.push_front(up);
            for (QTreeWidgetItem* up : ancestors)
                if (CTreeNode* upNode = pGetNodeFromItem(up))
                {
                    upNode->Enable(true);
                    ShowState(up, upNode);
                    ShowIcon(up);
                }
        }
        EnableItemRecursively(pItem, bEnable);
    }
    catch (const std::exception&) // ends the steps; what was changed stays shown
    {
    }
}

void CTreeNodeCtrl::EnableItemRecursively(QTreeWidgetItem* pItem, bool bEnable)
{
    CTreeNode* node = pGetNodeFromItem(pItem);
    if (!node)
        return;
    // The subtree is walked through the items, and each item's node is changed and its picture
    // redrawn.
    node->Enable(bEnable);
    ShowState(pItem, node);
    ShowIcon(pItem);
    for (int i = 0; i < pItem->childCount(); ++i)
        EnableItemRecursively(pItem->child(i), bEnable);
}

// --- Label editing ---

bool CTreeNodeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    QTreeWidgetItem* item = itemFromIndex(index);
    CTreeNode* parent = item ? pGetNodeFromItem(item->parent()) : nullptr;
    // Only a sub-node whose parent allows name edits can be edited; a top-level item has no parent
    // node and never opens an editor.
    if (!parent || !parent->bAllowSubNodeNameEdit())
        return false;
    // No edit box opens on a test that a run holds (Rename from the menu is
    // refused with its message before it gets here).
    if (const CSession* test = CSession::pGetTestOf(parent); test && !test->bMayEdit())
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void CTreeNodeCtrl::EndLabelEdit(QTreeWidgetItem* pItem, const CString& text)
{
    CTreeNode* node = pGetNodeFromItem(pItem);
    if (!node)
        return;
    // An empty name is refused with a message, and the item keeps its old text because
    // setModelData does not write it.
    if (text.IsEmpty())
    {
        nShowBox(IDS_ENTER_NAME, MB_OK | MB_ICONSTOP, this);
        return;
    }
    // An unchanged name does nothing, and neither does a node bRefusedByRun refuses.
    if (text == node->sGetName() || bRefusedByRun(node))
        return;
    // The owner may veto with a non-zero answer; the proposed name goes by pointer.
    if (Tell(WM_TREENODE_NAME_CHANGING, reinterpret_cast<WPARAM>(&text),
             reinterpret_cast<LPARAM>(node)) != 0)
        return;
    CTreeNode* parent = pGetNodeFromItem(pItem->parent());
    // A node without a parent item is renamed directly, with no check against siblings and no
    // library write.
    if (!parent)
    {
        node->SetName(text);
        ShowRenamed(node);
        return;
    }
    // The name is checked against the names as stored now and written (by
    // the owner) in the library's one write: no other program's commit
    // comes between. A box waits until it has ended.
    bool bSameName = false;
    bool bRenamed = false;
    const CString oldName = node->sGetName();
    // The weak life tokens tell whether the node and its folder still exist once the write has
    // taken in other programs' changes.
    const std::weak_ptr<const void> nodeLife = node->wGetLifeToken();
    const std::weak_ptr<const void> parentLife = parent->wGetLifeToken();
    const bool bChild = node->pGetParent() == parent;
    const auto bGone = [&]
    {
        // Another program took the node or its folder away meanwhile.
        return nodeLife.expired() || parentLife.expired() ||
               (bChild && node->pGetParent() != parent);
    };
    // The lambda runs inside bWrite on the written side, the pair's first node or the node itself.
    // A false answer from bSetSubNodeName means a sibling already has that name.
    const bool bWritten = WrittenSide(*node).bWrite(
        [&]
        {
            if (bGone())
                return;
            bSameName = !parent->bSetSubNodeName(node, text);
            bRenamed = !bSameName;
            if (bRenamed)
                ShowRenamed(node);
        });
    // The old name is set back only when the rename happened, the write failed, and both node and
    // folder still exist.
    if (!bWritten && bRenamed && !bGone())
    {
        // The write was undone and told: the node keeps the name it has in
        // the library, and its item shows it again.
        parent->bSetSubNodeName(node, oldName);
        if (QTreeWidgetItem* item = hGetItemFromNode(node))
            item->setText(0, ToQString(node->sGetNameAndNumber()));
    }
    // The same-name box comes after the write has ended, never from inside it.
    if (bSameName)
        nShowBox(setup_texts::IDS_SAME_NAME, MB_OK | MB_ICONINFORMATION, this);
}

CTreeNode& CTreeNodeCtrl::WrittenSide(CTreeNode& node)
{
    const auto* pair = dynamic_cast<const CTreeNodePair*>(&node);
    // A pair without a first node is written as itself.
    return pair && pair->pGetFirst() ? *pair->pGetFirst() : node;
}

void CTreeNodeCtrl::ShowRenamed(CTreeNode* pNode)
{
    if (QTreeWidgetItem* item = hGetItemFromNode(pNode))
        item->setText(0, ToQString(pNode->sGetNameAndNumber()));
    // The owner hears of each rename that went through, after the item shows the new name.
    if (m_pOwner)
        m_pOwner->OnTreeNodeLabelEdited(pNode);
}
