/*
 * Merges two trees of nodes, a first side (the library, in the code's own comments) and a second
 * side (the test), into one tree of CTreeNodePair nodes that the views walk. Each pair holds up to
 * one node per side. Its sub-pairs are built on the first walk by matching the two sides'
 * sub-nodes, by type and number or else by name. After that they are kept in step by Rematch when
 * a side is replaced, and by the Resource* notifications from the two nodes. Edits on a pair are
 * passed to each side in a fixed order, with BusyScope keeping their echoes from being handled
 * twice, and then the views are told. Restore drops the built level so that the next walk builds
 * it again.
 */
#include "ordovan/TreeNodePair.h"

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "ordovan/Session.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <utility>

namespace
{
// Loaded in ChangeSigPathEquipName to name the folder of signal paths under the top pair; a
// missing string gives an empty name.
constexpr unsigned int IDS_SIGNAL_PATHS = 367; // "Signal Paths"

// The sub-nodes of a node, in order (a copy: the walk may change the node).
std::vector<CTreeNode*> SubNodes(CTreeNode* node)
{
    std::vector<CTreeNode*> nodes;
    // Sides may be unset, so a null node simply has no sub-nodes.
    if (!node)
        return nodes;
    NODEPOS pos;
    for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        nodes.push_back(sub);
    return nodes;
}

bool bContains(const std::vector<CTreeNode*>& nodes, const CTreeNode* node)
{
    // Compares addresses only: a different node with the same name or number does not count.
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// Whether the node is a device, or a pair that holds one.
bool bIsDevice(const CTreeNode* node)
{
    // A pair is looked through recursively, so a device nested at any depth of pairs still counts.
    if (const auto* pair = dynamic_cast<const CTreeNodePair*>(node))
        return bIsDevice(pair->pGetFirst()) || bIsDevice(pair->pGetSecond());
    return dynamic_cast<const CDevice*>(node) != nullptr;
}

// The sub-node of parent that stands for the same node as node: matched by
// type and number when node has both, else by name (CTreeNode::pGetSubNode).
// Two devices of one number are one device only under one name as well: a
// device the test kept of its own after the library's was deleted, and one
// that another program made under that number afterwards, are two devices,
// each shown as itself.
CTreeNode* pMatch(CTreeNode* parent, const CTreeNode* node)
{
    if (!parent || !node)
        return nullptr;
    // A node needs a nonzero type and a positive number to be matched by number; for example, type
    // 3 with number 0 is matched by name.
    const bool numbered = node->nGetType() != 0 && node->nGetNumber() > 0;
    const bool device = bIsDevice(node);
    // The first sub-node that fits, in sub-node order, wins.
    for (CTreeNode* sub : SubNodes(parent))
    {
        if (!numbered)
        {
            if (sub->sGetName() == node->sGetName())
                return sub;
            continue;
        }
        // For numbered nodes the name counts only when either node is a device. Devices of type 5,
        // number 2, named "A" and "B" do not match, while two non-device nodes of the same type
        // and number match whatever their names.
        if (sub->nGetType() == node->nGetType() && sub->nGetNumber() == node->nGetNumber() &&
            (!(device || bIsDevice(sub)) || sub->sGetName() == node->sGetName()))
            return sub;
    }
    return nullptr;
}
} // namespace

// Marks the pair busy (its own changes of its nodes are not heard back) for
// the lifetime of the scope.
class CTreeNodePair::BusyScope
{
public:
    // The earlier flag is kept, so an inner scope ending inside an outer one leaves the pair busy.
    explicit BusyScope(CTreeNodePair& pair) : m_pair(pair), m_bWas(pair.m_bBusy)
    {
        m_pair.m_bBusy = true;
    }
    ~BusyScope() { m_pair.m_bBusy = m_bWas; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CTreeNodePair& m_pair;
    bool m_bWas;
};

// With ownViews the pair keeps its own view set; otherwise view calls go to CTreeNode.
CTreeNodePair::CTreeNodePair(bool ownViews) : CTreeNode(false)
{
    if (ownViews)
        m_pViews = std::make_unique<CTreeViewSet>();
    // Not enabled until a second node says otherwise.
    CTreeNode::SetFlags(CTreeNode::lGetFlags() | FLAG_DISABLED);
}

CTreeNodePair::~CTreeNodePair()
{
    // Views go first, before any side or sub-pair is released.
    m_pViews.reset();
    // The sides stop naming this pair as their owner.
    for (CTreeNode* node : {m_pFirst, m_pSecond})
        if (node)
            node->SetOwner(nullptr);
    // Only sides that are themselves pairs are deleted; plain nodes stay in their own trees.
    if (dynamic_cast<CTreeNodePair*>(m_pFirst))
        delete m_pFirst;
    if (dynamic_cast<CTreeNodePair*>(m_pSecond))
        delete m_pSecond;
    // Sub-pairs are owned by this pair and freed with it.
    for (CTreeNodePair* pair : m_subPairs)
        delete pair;
    m_subPairs.clear();
}

// ---------------------------------------------------------------------------
// The two nodes

void CTreeNodePair::SetFirst(CTreeNode* node)
{
    SetSide(FIRST, node);
}

void CTreeNodePair::SetSecond(CTreeNode* node)
{
    SetSide(SECOND, node);
}

void CTreeNodePair::SetSide(SIDE side, CTreeNode* node)
{
    CTreeNode*& held = Side(side);
    // Setting the node a side already holds does nothing: no owner change, no view message, no
    // rematch.
    if (node == held)
        return;
    if (held)
        held->SetOwner(nullptr);
    held = node;
    if (node)
    {
        // The new node's owner becomes this pair; a nested pair also takes this pair as its
        // parent.
        node->SetOwner(this);
        if (dynamic_cast<CTreeNodePair*>(node))
            node->SetParent(this);
    }
    UpdateViewsNodeModified(nullptr, this, nullptr);
    // Before the level is built nothing needs matching, because the next walk builds it from the
    // new side.
    if (m_bBuilt)
        Rematch(side);
}

// When the second side is a signal path, directly or embedded in a proxy, only the second side's
// sub-nodes are shown. This takes precedence over the first side being a signal path.
bool CTreeNodePair::bSecondSubNodesOnly() const
{
    if (dynamic_cast<const CSignalPath*>(m_pSecond))
        return true;
    const auto* link = dynamic_cast<const CProxyNode*>(m_pSecond);
    return link && dynamic_cast<const CSignalPath*>(link->pGetEmbeddedResource());
}

bool CTreeNodePair::bFirstSubNodesOnly() const
{
    return !bSecondSubNodesOnly() && dynamic_cast<const CSignalPath*>(m_pFirst);
}

bool CTreeNodePair::bShown(SIDE side) const
{
    // If neither side is a signal path, both sides are shown.
    if (bSecondSubNodesOnly())
        return side == SECOND;
    if (bFirstSubNodesOnly())
        return side == FIRST;
    return true;
}

std::size_t CTreeNodePair::nIndexOf(const CTreeNode* node) const
{
    // Returns size() when the node is not a sub-pair; callers compare the result against size.
    auto it = std::find(m_subPairs.begin(), m_subPairs.end(), node);
    return static_cast<std::size_t>(it - m_subPairs.begin());
}

CTreeNode* CTreeNodePair::pClone() const
{
    // The clone has no own views, and its sides are cloned through their own pClone. Sub-pairs are
    // not copied: the clone builds them on its first walk.
    auto* pair = new CTreeNodePair(false);
    if (m_pFirst)
        pair->SetFirst(m_pFirst->pClone());
    if (m_pSecond)
        pair->SetSecond(m_pSecond->pClone());
    return pair;
}

// ---------------------------------------------------------------------------
// Building and matching the sub-pairs

void CTreeNodePair::BuildSubPairs()
{
    // The primary side sets the order and always gets pairs; the secondary side's nodes join its
    // pairs by match.
    SIDE primary = FIRST;
    bool bothShown = true;
    if (bSecondSubNodesOnly())
    {
        primary = SECOND;
        bothShown = false;
    }
    else if (bFirstSubNodesOnly())
        bothShown = false;
    const SIDE secondary = Other(primary);
    CTreeNode* primaryNode = Side(primary);
    CTreeNode* secondaryNode = Side(secondary);

    // The secondary sub-nodes are copied and their tags cleared; a set tag marks a node already
    // matched.
    const std::vector<CTreeNode*> secondarySubs = SubNodes(secondaryNode);
    for (CTreeNode* sub : secondarySubs)
        sub->SetTempTag(false);
    // Set before the loop, so a walk of this pair made while the level is being built does not
    // start a second build.
    m_bBuilt = true;
    for (CTreeNode* sub : SubNodes(primaryNode))
    {
        // The nodes are set before the parent, so that building a level
        // sends the views nothing.
        auto* pair = new CTreeNodePair(false);
        // For example, first side A,B and second side B,C give the pairs (A,-), (B,B), (-,C):
        // primary order first, then the unmatched secondary nodes.
        pair->SetSide(primary, sub);
        if (CTreeNode* match = pMatch(secondaryNode, sub))
        {
            pair->SetSide(secondary, match);
            match->SetTempTag(true);
        }
        pair->SetParent(this);
        m_subPairs.push_back(pair);
    }
    // When only one side is shown, unmatched secondary nodes get no pair.
    if (!bothShown)
        return;
    for (CTreeNode* sub : secondarySubs)
    {
        if (sub->bGetTempTag())
            continue;
        auto* pair = new CTreeNodePair(false);
        pair->SetSide(secondary, sub);
        pair->SetParent(this);
        m_subPairs.push_back(pair);
    }
}

// Brings existing sub-pairs in line with the current sub-nodes of one side after that side's node
// has changed.
void CTreeNodePair::Rematch(SIDE side)
{
    CTreeNode* node = Side(side);
    const std::vector<CTreeNode*> subs = SubNodes(node);
    for (CTreeNode* sub : subs)
        sub->SetTempTag(false);

    const SIDE other = Other(side);
    for (std::size_t i = 0; i < m_subPairs.size();)
    {
        CTreeNodePair* pair = m_subPairs[i];
        CTreeNode* mine = pair->Side(side);
        CTreeNode* theirs = pair->Side(other);
        CTreeNode* match = nullptr;
        // A pair keeps its own node while it is still a sub-node; otherwise it is matched through
        // the node on its other side.
        if (mine && bContains(subs, mine))
            match = mine;
        else if (theirs)
            match = pMatch(node, theirs);
        if (match)
        {
            pair->SetSide(side, match);
            match->SetTempTag(true);
            ++i;
            continue;
        }
        // A pair with nothing left to show is removed and the views are told. The index is not
        // advanced because the next pair has moved into slot i.
        if (!theirs || !bShown(other))
        {
            UpdateViewsNodeDeleted(nullptr, pair);
            m_subPairs.erase(m_subPairs.begin() + static_cast<std::ptrdiff_t>(i));
            delete pair;
            continue;
        }
        // A pair whose other side is shown stays, with this side empty.
        pair->SetSide(side, nullptr);
        ++i;
    }
    // Sub-nodes of this side left untagged get new pairs at the end, but only when this side is
    // shown.
    if (!bShown(side))
        return;
    for (CTreeNode* sub : subs)
    {
        if (sub->bGetTempTag())
            continue;
        auto* pair = new CTreeNodePair(false);
        pair->SetSide(side, sub);
        pair->SetParent(this);
        m_subPairs.push_back(pair);
        UpdateViewsNodeAdded(nullptr, this, pair);
    }
}

// ---------------------------------------------------------------------------
// Own data

void CTreeNodePair::SetName(const CString& name)
{
    const CString oldName = sGetName();
    // An unchanged name returns without any message.
    if (name == oldName)
        return;
    // Without sides the pair keeps its own name; with sides its name is read from them (sGetName).
    if (!m_pFirst && !m_pSecond)
        CNamedPersist::SetName(name);
    {
        // Busy, so the sides' rename notifications are not handled as renames of another side.
        BusyScope busy(*this);
        for (CTreeNode* node : {m_pFirst, m_pSecond})
        {
            try
            {
                if (node)
                    node->SetName(name);
            }
            catch (const std::exception&) // the other side is renamed even when this one fails
            {
            }
        }
    }
    // The views are told once, with the old name, whatever the sides did.
    UpdateViewsNodeRenamed(nullptr, this, oldName);
}

CString CTreeNodePair::sGetName() const
{
    // The first side's name is preferred, then the second's, then the pair's own. The same order
    // holds for type, number and icon.
    if (m_pFirst)
        return m_pFirst->sGetName();
    if (m_pSecond)
        return m_pSecond->sGetName();
    return CTreeNode::sGetName();
}

unsigned int CTreeNodePair::nGetType() const
{
    if (m_pFirst)
        return m_pFirst->nGetType();
    if (m_pSecond)
        return m_pSecond->nGetType();
    return CTreeNode::nGetType();
}

int CTreeNodePair::nGetNumber() const
{
    if (m_pFirst)
        return m_pFirst->nGetNumber();
    if (m_pSecond)
        return m_pSecond->nGetNumber();
    return CTreeNode::nGetNumber();
}

unsigned long CTreeNodePair::lGetFlags() const
{
    // The sides' flags are ORed, so a flag set on either side shows. Without a first side, the
    // pair's own flags, which the constructor gave FLAG_DISABLED, are ORed with the second side's.
    const unsigned long flags = m_pFirst ? m_pFirst->lGetFlags() : CTreeNode::lGetFlags();
    return m_pSecond ? (flags | m_pSecond->lGetFlags()) : flags;
}

unsigned int CTreeNodePair::nGetIconRsrcID(bool open) const
{
    if (m_pFirst)
        return m_pFirst->nGetIconRsrcID(open);
    if (m_pSecond)
        return m_pSecond->nGetIconRsrcID(open);
    return CTreeNode::nGetIconRsrcID(open);
}

bool CTreeNodePair::bShowEnabledState() const
{
    // The second side answers first here, unlike the name getters.
    if (m_pSecond)
        return m_pSecond->bShowEnabledState();
    if (m_pFirst)
        return m_pFirst->bShowEnabledState();
    return CTreeNode::bShowEnabledState();
}

bool CTreeNodePair::bIsEnabled() const
{
    // Only the second side decides: a pair without one is never enabled.
    return m_pSecond && m_pSecond->bIsEnabled();
}

void CTreeNodePair::Enable(bool enable)
{
    {
        // Busy, so the sides' own change notifications are not rematched here.
        BusyScope busy(*this);
        try
        {
            if (m_pFirst)
                m_pFirst->Enable(enable);
            if (m_pSecond)
                m_pSecond->Enable(enable);
        }
        catch (const std::exception&) // a failing first side skips the second; the views are told
        {
        }
    }
    // Views are told even when a side threw.
    UpdateViewsNodeModified(nullptr, this, nullptr);
}

bool CTreeNodePair::bIsValid() const
{
    // Validity is read from the second side, then the first; with no sides the pair is valid.
    if (m_pSecond)
        return m_pSecond->bIsValid();
    if (m_pFirst)
        return m_pFirst->bIsValid();
    return true;
}

void CTreeNodePair::SetValid(bool valid)
{
    {
        BusyScope busy(*this);
        try
        {
            if (m_pFirst)
                m_pFirst->SetValid(valid);
            if (m_pSecond)
                m_pSecond->SetValid(valid);
        }
        catch (const std::exception&) // a failing first side skips the second; the views are told
        {
        }
    }
    UpdateViewsNodeModified(nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------
// Sub-nodes

bool CTreeNodePair::bCanAddSubNode(CTreeNode* node)
{
    // A pair offers each of its nodes to the matching side, and a plain node is offered to both
    // sides. Either side accepting is enough.
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* forFirst = pair ? pair->m_pFirst : node;
    CTreeNode* forSecond = pair ? pair->m_pSecond : node;
    return (m_pFirst && forFirst && m_pFirst->bCanAddSubNode(forFirst)) ||
           (m_pSecond && forSecond && m_pSecond->bCanAddSubNode(forSecond));
}

bool CTreeNodePair::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    return bAddSubPair(node, before, false);
}

bool CTreeNodePair::AddSubNodeAsIs(CTreeNode* node, CTreeNode* before)
{
    return bAddSubPair(node, before, true);
}

bool CTreeNodePair::bAddSubPair(CTreeNode* node, CTreeNode* before, bool asIs)
{
    // A null node counts as added.
    if (!node)
        return true;
    if (bSidesRefused(node))
        return false;
    // The merged level is built before the real trees change, so that the
    // new node is not matched twice.
    if (!m_bBuilt)
        BuildSubPairs();
    // A plain node is wrapped in a new pair, on the first side if this pair has one, else on the
    // second.
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    if (!pair)
    {
        pair = new CTreeNodePair(false);
        pair->SetSide(m_pFirst ? FIRST : SECOND, node);
    }
    auto* beforePair = dynamic_cast<CTreeNodePair*>(before);
    CTreeNode* beforeFirst = beforePair ? beforePair->m_pFirst : before;
    // A plain before-node is placed only on the first side; on the second side it is added with no
    // position.
    CTreeNode* beforeSecond = beforePair ? beforePair->m_pSecond : nullptr;

    pair->SetParent(this);
    // The pair goes just before beforePair in the merged level, or at the end when before is not a
    // pair or not found.
    auto at = std::find(m_subPairs.begin(), m_subPairs.end(), beforePair);
    if (!beforePair)
        at = m_subPairs.end();
    m_subPairs.insert(at, pair);

    // The sides the pair came with. Adding the first side is heard by the
    // test, which follows the library and may add a node of its own for it;
    // that node reaches the new pair as its second side, already in the
    // test: it is not added there again, and a second side the pair came
    // with gives way to it.
    CTreeNode* const first = pair->m_pFirst;
    CTreeNode* const second = pair->m_pSecond;
    // A side that refuses or fails to add the node has it deleted, so the caller gives up the node
    // on this call.
    if (first)
    {
        if (!m_pFirst || !m_pFirst->bCanAddSubNode(first) ||
            !(asIs ? m_pFirst->AddSubNodeAsIs(first, beforeFirst)
                   : m_pFirst->AddSubNode(first, beforeFirst)))
        {
            pair->SetSide(FIRST, nullptr);
            delete first;
        }
    }
    if (second)
    {
        if (pair->m_pSecond != second)
            delete second; // the test took a node of its own for the first side
        else if (!m_pSecond || !m_pSecond->bCanAddSubNode(second) ||
                 !(asIs ? m_pSecond->AddSubNodeAsIs(second, beforeSecond)
                        : m_pSecond->AddSubNode(second, beforeSecond)))
        {
            pair->SetSide(SECOND, nullptr);
            delete second;
        }
    }
    // The views hear of the pair whatever the sides kept.
    UpdateViewsNodeAdded(nullptr, this, pair);
    return true;
}

bool CTreeNodePair::RemoveSubNode(CTreeNode* node)
{
    // A null node counts as removed.
    if (!node)
        return true;
    if (bSidesRefused(node))
        return false;
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    if (!pair)
    {
        // For a plain node a refusal by the first side stops everything; the second side's result
        // is not checked.
        if (m_pFirst && !m_pFirst->RemoveSubNode(node))
            return false;
        if (m_pSecond)
            m_pSecond->RemoveSubNode(node);
    }
    else if (!bRemoveSides(*pair))
        return false;
    // The pair leaves the merged level but is not freed here; ResourceDeleted frees an empty pair
    // after this returns true.
    auto it = std::find(m_subPairs.begin(), m_subPairs.end(), node);
    if (it != m_subPairs.end())
        m_subPairs.erase(it);
    if (node->pGetParent() == this)
        node->SetParent(nullptr);
    UpdateViewsNodeDeleted(nullptr, node);
    return true;
}

bool CTreeNodePair::bRemoveSides(CTreeNodePair& pair)
{
    // The test's side goes first (the library's removal is heard by the
    // test, which then finds no node of its own to take out); where the
    // library's write is refused or fails (told), the test takes its node
    // back where it stood, and nothing is removed.
    BusyScope busy(*this);
    // The second node is removed only when this pair has a second side.
    CTreeNode* second = m_pSecond ? pair.m_pSecond : nullptr;
    CTreeNode* secondNext = nullptr;
    if (second)
    {
        // The next sibling is kept so that a failed first-side removal can put the second node
        // back in the same place.
        const std::vector<CTreeNode*> subs = SubNodes(m_pSecond);
        auto at = std::find(subs.begin(), subs.end(), second);
        if (at != subs.end() && std::next(at) != subs.end())
            secondNext = *std::next(at);
        if (!m_pSecond->RemoveSubNode(second))
            return false;
    }
    if (m_pFirst && pair.m_pFirst && !m_pFirst->RemoveSubNode(pair.m_pFirst))
    {
        if (second)
            m_pSecond->AddSubNodeAsIs(second, secondNext);
        return false;
    }
    return true;
}

bool CTreeNodePair::bSidesRefused(const CTreeNode* node) const
{
    // A plain node goes to the first side this pair has.
    const auto* pair = dynamic_cast<const CTreeNodePair*>(node);
    // A pair node counts for the sides it has. A plain node counts for the first side if this pair
    // has one, else the second; for example, with only a second side, that side's refusal blocks a
    // plain node.
    const bool bFirst = pair ? pair->m_pFirst != nullptr : m_pFirst != nullptr;
    const bool bSecond = pair ? pair->m_pSecond != nullptr : m_pFirst == nullptr;
    return (bFirst && m_pFirst && m_pFirst->bChangeRefused()) ||
           (bSecond && m_pSecond && m_pSecond->bChangeRefused());
}

CTreeNode* CTreeNodePair::pGetFirstSubNode(NODEPOS& pos)
{
    // The first walk builds the level; pos.nNext is then an index into the sub-pairs.
    if (!m_bBuilt)
        BuildSubPairs();
    pos.nNext = 0;
    return pGetNextSubNode(pos);
}

CTreeNode* CTreeNodePair::pGetNextSubNode(NODEPOS& pos)
{
    if (pos.nNext >= m_subPairs.size())
        return nullptr;
    return m_subPairs[pos.nNext++];
}

bool CTreeNodePair::ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement)
{
    // A null old node or replacement counts as done.
    if (!oldNode || !replacement)
        return true;
    if (bSidesRefused(oldNode))
        return false;
    // A plain replacement is wrapped on the first side.
    auto* pair = dynamic_cast<CTreeNodePair*>(replacement);
    if (!pair)
    {
        pair = new CTreeNodePair(false);
        pair->SetSide(FIRST, replacement);
    }
    auto* oldPair = dynamic_cast<CTreeNodePair*>(oldNode);
    CTreeNode* oldFirst = oldPair ? oldPair->m_pFirst : oldNode;
    CTreeNode* oldSecond = oldPair ? oldPair->m_pSecond : nullptr;
    // The library's write refused or failed (told): nothing is replaced.
    if (m_pFirst && oldFirst && pair->m_pFirst &&
        !m_pFirst->ReplaceSubNode(oldFirst, pair->m_pFirst))
    {
        // A wrapper made here is freed after releasing the caller's node from it; a caller's pair
        // is left as it is.
        if (pair != replacement)
        {
            pair->SetSide(FIRST, nullptr);
            delete pair;
        }
        return false;
    }
    if (m_pSecond && oldSecond && pair->m_pSecond)
        m_pSecond->ReplaceSubNode(oldSecond, pair->m_pSecond);
    // The old pair is unlinked but not freed here.
    auto it = std::find(m_subPairs.begin(), m_subPairs.end(), oldNode);
    if (it != m_subPairs.end())
    {
        *it = pair;
        pair->SetParent(this);
        if (oldNode->pGetParent() == this)
            oldNode->SetParent(nullptr);
    }
    UpdateViewsNodeModified(nullptr, oldNode, pair);
    return true;
}

bool CTreeNodePair::bCanMoveSubNodeUp(CTreeNode* node)
{
    // True unless the node is first; an empty level answers true.
    return m_subPairs.empty() || m_subPairs.front() != node;
}

bool CTreeNodePair::bCanMoveSubNodeDown(CTreeNode* node)
{
    return m_subPairs.empty() || m_subPairs.back() != node;
}

bool CTreeNodePair::bMoveSubNodeUp(CTreeNode* node)
{
    if (bSidesRefused(node))
        return false;
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* first = pair ? pair->m_pFirst : node;
    CTreeNode* second = pair ? pair->m_pSecond : nullptr;
    // Each side moves the node in its own tree, and the results are not checked; then the merged
    // order is swapped.
    if (m_pFirst && first)
        m_pFirst->bMoveSubNodeUp(first);
    if (m_pSecond && second)
        m_pSecond->bMoveSubNodeUp(second);
    const std::size_t i = nIndexOf(node);
    // A node not in the merged level, or already at the top, leaves the merged order as is and
    // returns false.
    if (i >= m_subPairs.size() || i == 0)
        return false;
    std::swap(m_subPairs[i], m_subPairs[i - 1]);
    return true;
}

bool CTreeNodePair::bMoveSubNodeDown(CTreeNode* node)
{
    if (bSidesRefused(node))
        return false;
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* first = pair ? pair->m_pFirst : node;
    CTreeNode* second = pair ? pair->m_pSecond : nullptr;
    if (m_pFirst && first)
        m_pFirst->bMoveSubNodeDown(first);
    if (m_pSecond && second)
        m_pSecond->bMoveSubNodeDown(second);
    const std::size_t i = nIndexOf(node);
    // A node not found has an index of size(), so i + 1 passes the bound and this returns false.
    if (i + 1 >= m_subPairs.size())
        return false;
    std::swap(m_subPairs[i], m_subPairs[i + 1]);
    return true;
}

bool CTreeNodePair::bAllowSubNodeNameEdit()
{
    // Every side present must allow name edits; a missing side falls back to CTreeNode's answer.
    if (m_pSecond)
        return m_pSecond->bAllowSubNodeNameEdit() &&
               (m_pFirst ? m_pFirst->bAllowSubNodeNameEdit() : CTreeNode::bAllowSubNodeNameEdit());
    return m_pFirst ? m_pFirst->bAllowSubNodeNameEdit() : CTreeNode::bAllowSubNodeNameEdit();
}

bool CTreeNodePair::bSetSubNodeName(CTreeNode* node, const CString& name)
{
    if (!node)
        return false;
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* first = pair ? pair->m_pFirst : node;
    CTreeNode* second = pair ? pair->m_pSecond : nullptr;
    CString firstOld;
    // The first side is renamed first and its old name kept; if the second side refuses, the first
    // side is renamed back.
    const bool renameFirst = m_pFirst && first;
    if (renameFirst)
    {
        firstOld = first->sGetName();
        if (!m_pFirst->bSetSubNodeName(first, name))
            return false;
    }
    if (m_pSecond && second && !m_pSecond->bSetSubNodeName(second, name))
    {
        if (renameFirst)
            m_pFirst->bSetSubNodeName(first, firstOld);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Prototypes

bool CTreeNodePair::AddProtoSubNode(CTreeNode* node)
{
    // Prototypes live only in the first side; a pair gives up its first node.
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* proto = pair ? pair->m_pFirst : node;
    if (!m_pFirst || !proto || !m_pFirst->AddProtoSubNode(proto))
        return false;
    // The library's folder took the prototype; the pair around it goes.
    if (pair)
    {
        // The side is cleared directly, so that the pair's destructor neither resets the
        // prototype's owner nor deletes it.
        pair->m_pFirst = nullptr;
        delete pair;
    }
    return true;
}

bool CTreeNodePair::RemoveProtoSubNode(CTreeNode* node)
{
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    CTreeNode* proto = pair ? pair->m_pFirst : node;
    return m_pFirst && proto && m_pFirst->RemoveProtoSubNode(proto);
}

CTreeNode* CTreeNodePair::pGetFirstProtoSubNode(NODEPOS& pos)
{
    // Prototypes come from the first side, or from the second only when there is no first side.
    // The next step makes the same choice, so pos stays with one side.
    if (m_pFirst)
        return m_pFirst->pGetFirstProtoSubNode(pos);
    return m_pSecond ? m_pSecond->pGetFirstProtoSubNode(pos) : nullptr;
}

CTreeNode* CTreeNodePair::pGetNextProtoSubNode(NODEPOS& pos)
{
    if (m_pFirst)
        return m_pFirst->pGetNextProtoSubNode(pos);
    return m_pSecond ? m_pSecond->pGetNextProtoSubNode(pos) : nullptr;
}

CTreeNode* CTreeNodePair::pGetProtoSubNode(const CString& name)
{
    if (m_pFirst)
        return m_pFirst->pGetProtoSubNode(name);
    return m_pSecond ? m_pSecond->pGetProtoSubNode(name) : nullptr;
}

CTreeNode* CTreeNodePair::pGetProtoSubNode(int index)
{
    if (m_pFirst)
        return m_pFirst->pGetProtoSubNode(index);
    return m_pSecond ? m_pSecond->pGetProtoSubNode(index) : nullptr;
}

void CTreeNodePair::RestoreProtoSubNodesShallow(CDB* db, bool lock)
{
    if (m_pFirst)
        m_pFirst->RestoreProtoSubNodesShallow(db, lock);
    if (m_pSecond)
        m_pSecond->RestoreProtoSubNodesShallow(db, lock);
}

void CTreeNodePair::RestoreSubNodesShallow(CDB* db, bool lock)
{
    if (m_pFirst)
        m_pFirst->RestoreSubNodesShallow(db, lock);
    if (m_pSecond)
        m_pSecond->RestoreSubNodesShallow(db, lock);
}

// ---------------------------------------------------------------------------
// Views, owner, persistence

void CTreeNodePair::AddView(CMessageTarget* view)
{
    // Pairs made with ownViews talk to their own view set; others use CTreeNode's.
    if (m_pViews)
        m_pViews->AddView(view);
    else
        CTreeNode::AddView(view);
}

void CTreeNodePair::RemoveView(CMessageTarget* view)
{
    if (m_pViews)
        m_pViews->RemoveView(view);
    else
        CTreeNode::RemoveView(view);
}

void CTreeNodePair::MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                                    LPARAM lParam) const
{
    if (m_pViews)
        m_pViews->MessageAllViews(sender, message, wParam, lParam);
    else
        CTreeNode::MessageAllViews(sender, message, wParam, lParam);
}

// A pair has no owner: setting one does nothing, and pGetOwner always returns null.
void CTreeNodePair::SetOwner(CResourceClient*) {}

CResourceClient* CTreeNodePair::pGetOwner() const
{
    return nullptr;
}

void CTreeNodePair::Save(CDB* db, bool release, bool force)
{
    if (m_pFirst)
        m_pFirst->Save(db, release, force);
    // A save stops at its first failure: nothing more of it can be kept.
    if (m_pSecond && !(db && db->bOperationFailed()))
        m_pSecond->Save(db, release, force);
}

// Clears sides that are no longer sub-nodes of this pair's sides, recursively through the built
// sub-pairs, after a restore has replaced the nodes.
void CTreeNodePair::PruneGone()
{
    const std::vector<CTreeNode*> firstSubs = SubNodes(m_pFirst);
    const std::vector<CTreeNode*> secondSubs = SubNodes(m_pSecond);
    for (CTreeNodePair* pair : m_subPairs)
    {
        // A node that is no longer there may have been freed: it is dropped
        // without being touched.
        if (pair->m_pFirst && !bContains(firstSubs, pair->m_pFirst))
            pair->m_pFirst = nullptr;
        if (pair->m_pSecond && !bContains(secondSubs, pair->m_pSecond))
            pair->m_pSecond = nullptr;
        pair->PruneGone();
    }
}

// The order matters: the sides are restored, then stale side pointers are pruned through the whole
// built tree, and only then are the sub-pairs deleted. Their destructors call SetOwner on any side
// still set.
void CTreeNodePair::Restore(CDB* db, bool lock, bool shallow)
{
    if (m_pFirst)
        m_pFirst->Restore(db, lock, shallow);
    if (m_pSecond)
        m_pSecond->Restore(db, lock, shallow);
    PruneGone();
    for (CTreeNodePair* pair : m_subPairs)
        delete pair;
    m_subPairs.clear();
    // The next walk builds the level again from the restored sides.
    m_bBuilt = false;
}

// ---------------------------------------------------------------------------
// Notifications from the two nodes

void CTreeNodePair::ResourceAdded(CTreeNode* parent, CTreeNode* node)
{
    // Ignored while busy, and for nodes added anywhere other than directly under one of the two
    // sides.
    if (m_bBusy || !node || !parent || (parent != m_pFirst && parent != m_pSecond))
        return;
    const SIDE side = parent == m_pFirst ? FIRST : SECOND;
    const bool wasBuilt = m_bBuilt;
    // Before the level is built, a node is taken only as the sole sub-node of its side while the
    // other side has none; otherwise the later walk will find it.
    if (!wasBuilt)
    {
        // Only the first node of an empty level is taken up before the level
        // was walked.
        const std::vector<CTreeNode*> subs = SubNodes(parent);
        if (!SubNodes(Side(Other(side))).empty() || subs.size() != 1 || subs.front() != node)
            return;
    }
    // pMatch walks this pair, which builds an unbuilt level, and that level already holds node. So
    // in that case the pair found is node's own, SetSide does nothing, and the views are told of
    // an addition.
    auto* pair = dynamic_cast<CTreeNodePair*>(pMatch(this, node));
    if (!pair)
    {
        // An unmatched node on a hidden side gets no pair.
        if (!bShown(side))
            return;
        pair = new CTreeNodePair(false);
        pair->SetSide(side, node);
        pair->SetParent(this);
        m_subPairs.push_back(pair);
        UpdateViewsNodeAdded(nullptr, this, pair);
        return;
    }
    // In a built level the matching pair takes the node for this side, and signal-path entries
    // naming the device are renamed to match.
    pair->SetSide(side, node);
    if (!wasBuilt)
        UpdateViewsNodeAdded(nullptr, this, pair);
    else
    {
        UpdateViewsNodeModified(nullptr, pair, nullptr);
        ChangeSigPathEquipName(pair);
    }
}

void CTreeNodePair::ResourceDeleted(CTreeNode* node)
{
    // Before building there are no pairs to update; the next walk reads the sides afresh.
    if (m_bBusy || !m_bBuilt || !node)
        return;
    for (CTreeNodePair* pair : m_subPairs)
    {
        // Only the first pair holding the node is updated.
        if (pair->m_pFirst == node)
            pair->SetFirst(nullptr);
        else if (pair->m_pSecond == node)
            pair->SetSecond(nullptr);
        else
            continue;
        // A pair left with no sides is removed from the level, with the views told, and then
        // freed.
        if (!pair->m_pFirst && !pair->m_pSecond && RemoveSubNode(pair))
            delete pair;
        return;
    }
}

void CTreeNodePair::ResourceModified(CTreeNode* node)
{
    if (m_bBusy)
        return;
    // Only a change of one of the two side nodes rematches; the views are told in every unbusy
    // case.
    if (m_bBuilt && node && (node == m_pFirst || node == m_pSecond))
        Rematch(node == m_pFirst ? FIRST : SECOND);
    UpdateViewsNodeModified(nullptr, this, nullptr);
}

void CTreeNodePair::ResourceRenamed(CTreeNode* node, CString oldName)
{
    if (m_bBusy || !node)
        return;
    {
        BusyScope busy(*this);
        try
        {
            // Renaming one side gives the other side the same name and number, under busy so that
            // its echo is ignored.
            CTreeNode* other = node == m_pFirst    ? m_pSecond
                               : node == m_pSecond ? m_pFirst
                                                   : nullptr;
            if (other)
            {
                other->SetName(node->sGetName());
                other->SetNumber(node->nGetNumber());
            }
            // Signal-path entries for the renamed device follow the new name.
            ChangeSigPathEquipName(node);
        }
        catch (const std::exception&
                   e) // a reference not renamed or saved: told, the views still follow
        {
            // The error is shown and the views are still told of the rename.
            ExceptionMessage(CSession::IDS_ERROR, &e);
        }
    }
    UpdateViewsNodeRenamed(nullptr, this, oldName);
}

void CTreeNodePair::ChangeSigPathEquipName(CTreeNode* node)
{
    // Devices are matched by type and number; a node without them would
    // match every plain node of the paths.
    if (!node || node->nGetType() == 0 || node->nGetNumber() <= 0)
        return;
    // Paths are searched under the application's top pair; without one nothing is renamed.
    IApplication* app = pGetApp();
    CTreeNodePair* top = app ? app->pGetTreeNodePair() : nullptr;
    if (!top)
        return;
    const CString paths = resource_strings::Load(IDS_SIGNAL_PATHS).value_or(CString());
    CTreeNode* pathFolder = top->pGetNodeFromPath(paths, 0, 0);
    // The top pair's first side, when it is measurement resources, is used to resolve the proxies
    // of path entries.
    auto* resources = dynamic_cast<CMeasurementResources*>(top->m_pFirst);
    // The device renamed: both nodes of a pair, or the node with the other
    // node of its pair.
    std::vector<CTreeNode*> named = {node};
    // The nodes that count as the renamed device are node itself, both sides of a pair, or node
    // together with the other side of this pair.
    if (auto* pair = dynamic_cast<CTreeNodePair*>(node))
        named = {pair->m_pFirst, pair->m_pSecond};
    else if (node == m_pFirst || node == m_pSecond)
        named = {m_pFirst, m_pSecond};
    const CString name = node->sGetName();
    // Each path's entries are scanned, one level below the path folder.
    for (CTreeNode* path : SubNodes(pathFolder))
        for (CTreeNode* device : SubNodes(path))
        {
            // Entries for other devices, and entries already carrying the name, are skipped.
            if (device == node || device->nGetType() != node->nGetType() ||
                device->nGetNumber() != node->nGetNumber() || device->sGetName() == name)
                continue;
            // An entry names the device its links find: one whose links find
            // no device, or another device of that number (a copy the test
            // kept of its own after the library's was deleted), keeps the
            // name of what it measures with.
            auto* entry = dynamic_cast<CTreeNodePair*>(device);
            // Each side of an entry is checked: a plain side counts as finding, and a proxy only
            // when it resolves to one of the named nodes.
            const bool finds = std::ranges::any_of(
                entry ? std::vector<CTreeNode*>{entry->m_pFirst, entry->m_pSecond}
                      : std::vector<CTreeNode*>{device},
                [&](CTreeNode* side)
                {
                    auto* link = dynamic_cast<CProxyNode*>(side);
                    if (!link)
                        return side != nullptr;
                    CTreeNode* found = link->pGetResourceNode(resources);
                    return found && bContains(named, found);
                });
            if (!finds)
                continue;
            // The rename and its save are made inside the entry's bWrite, with no database given
            // to Save.
            device->bWrite(
                [&]
                {
                    device->SetName(name);
                    device->Save(nullptr, true, false);
                });
        }
}
