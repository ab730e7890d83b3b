/*
 * Numbers each node added to the device folder and adds it in one write of the library. AddSubNode
 * and AddSubNodeAsIs pick a wanted number and pass it to bAddNumbered. Inside bWrite, bAddNumbered
 * keeps that number when no sub-node holds it, and otherwise takes the lowest number outside
 * NumbersInUse. A RemoveSubNode followed by a ReplaceSubNode leaves the removed number for the
 * next AddSubNode of the replaced node, and every add clears that hand-over state.
 */
#include "devices/DeviceFolder.h"

#include "devices/Device.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "support/ResourceClient.h"

#include <exception>
#include <utility>
#include <vector>

IMPLEMENT_DYNCREATE(CDeviceFolder, CFolder)

CDeviceFolder::CDeviceFolder(bool basePart) : CFolder(true)
{
    // Only a complete object (basePart false) sets up persistence and properties; CFolder is built
    // with true, so these steps run once, here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CDeviceFolder::CDeviceFolder(const CDeviceFolder& other, bool basePart) : CFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CDeviceFolder::~CDeviceFolder() = default;

void CDeviceFolder::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
}

CTreeNode* CDeviceFolder::pClone() const
{
    try
    {
        return new CDeviceFolder(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

namespace
{
// Adds the numbers that the links of the signal paths at or below node name
// under type.
void NoteLinkedNumbers(CTreeNode& node, unsigned int type, std::set<int>& numbers)
{
    // Only the direct sub-nodes of a signal path are read as links; devices are not searched, and
    // every other node is searched down.
    const bool path = dynamic_cast<CSignalPath*>(&node) != nullptr;
    NODEPOS pos;
    for (CTreeNode* sub = node.pGetFirstSubNode(pos); sub; sub = node.pGetNextSubNode(pos))
    {
        if (path)
        {
            if (dynamic_cast<CProxyNode*>(sub) && sub->nGetType() == type)
                numbers.insert(sub->nGetNumber());
        }
        else if (!dynamic_cast<CDevice*>(sub))
            NoteLinkedNumbers(*sub, type, numbers);
    }
}
} // namespace

bool CDeviceFolder::AddSubNode(CTreeNode* node, CTreeNode*)
{
    if (!node)
        return true;
    int number = 0;
    // Example: RemoveSubNode of a node numbered 3 sets m_nRemoved to 3, ReplaceSubNode(old, new)
    // moves 3 into m_nReplacedTakes, and AddSubNode(old) then asks for 3. If a sub-node holds 3,
    // or old's life token has expired, number stays 0 and the lowest free number is used.
    if (node == m_pReplaced && !m_replacedLife.expired() && m_nReplacedTakes > 0 &&
        !bHeldBySubNode(m_nReplacedTakes))
        number = m_nReplacedTakes;
    return bAddNumbered(node, number);
}

bool CDeviceFolder::AddSubNodeAsIs(CTreeNode* node, CTreeNode*)
{
    if (!node)
        return true;
    const int own = node->nGetNumber();
    // Links are not checked here, because a device put back is the one that the links naming its
    // number mean.
    const bool keeps = node->nGetType() == nGetType() && own > 0 && !bHeldBySubNode(own);
    return bAddNumbered(node, keeps ? own : 0);
}

bool CDeviceFolder::bAddNumbered(CTreeNode* node, int number)
{
    m_nRemoved = 0;
    m_pReplaced = nullptr;
    m_replacedLife.reset();
    m_nReplacedTakes = 0;
    // The number is chosen in the library's one write, after what other
    // programs stored was taken: no other program's device comes between
    // the numbering and the write.
    bool bAdded = false;
    const bool bWritten = bWrite(
        [&]
        {
            // This check runs again inside the write, after the changes other programs stored were
            // taken. Example: used {1, 2, 4} gives 3; an empty set gives 1.
            if (number <= 0 || bHeldBySubNode(number))
            {
                const std::set<int> used = NumbersInUse();
                number = 1;
                while (used.contains(number))
                    ++number;
            }
            node->SetNumber(number);
            node->SetType(nGetType());
            bAdded = CFolder::AddSubNode(node, nullptr);
        });
    return bWritten && bAdded;
}

std::set<int> CDeviceFolder::NumbersInUse()
{
    std::set<int> numbers;
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
        numbers.insert(sub->nGetNumber());
    // Searched from the root, so the links of every signal path in the tree are seen, not only
    // those under this folder.
    CTreeNode* root = this;
    while (root->pGetParent())
        root = root->pGetParent();
    NoteLinkedNumbers(*root, nGetType(), numbers);
    std::vector<CResourceClient*> clients;
    GetClients(clients);
    for (CResourceClient* client : clients)
        client->NoteDeviceNumbersInUse(nGetType(), numbers);
    return numbers;
}

bool CDeviceFolder::bHeldBySubNode(int number)
{
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
        if (sub->nGetNumber() == number)
            return true;
    return false;
}

bool CDeviceFolder::RemoveSubNode(CTreeNode* node)
{
    const int number = node ? node->nGetNumber() : 0;
    if (!CFolder::RemoveSubNode(node))
        return false;
    m_nRemoved = number;
    return true;
}

bool CDeviceFolder::ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement)
{
    // Cleared even when the replace fails, so a removal number never outlives the next replace.
    const int removed = std::exchange(m_nRemoved, 0);
    if (!CFolder::ReplaceSubNode(oldNode, replacement))
        return false;
    m_pReplaced = oldNode;
    // The life token lets AddSubNode tell oldNode apart from a later node at the same address.
    m_replacedLife = oldNode ? oldNode->wGetLifeToken() : std::weak_ptr<const void>();
    m_nReplacedTakes = removed;
    return true;
}
