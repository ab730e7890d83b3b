/*
 * Adds and removes ambient-list nodes through CFolder, then keeps the parent test's signal list in
 * step with the change. Once a list is added under a test, copies of that list's signals go into
 * the test. Removing any node deletes the test's ambient signals. The test is found only as the
 * folder's direct parent; under anything else the folder acts as a plain folder.
 */
#include "ordovan/AmbientListFolder.h"

#include "devices/ProxyNode.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "persist/Exception.h"
#include "toolwell/MessageFunctions.h"

#include <new>
#include <vector>

IMPLEMENT_DYNCREATE(CAmbientListFolder, CTestResourceFolder)

CAmbientListFolder::CAmbientListFolder(bool basePart) : CTestResourceFolder(true)
{
    // As a base part, persistence set-up and properties are left to the caller.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAmbientListFolder::CAmbientListFolder(const CAmbientListFolder& other, bool basePart)
    : CTestResourceFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAmbientListFolder::~CAmbientListFolder() = default;

void CAmbientListFolder::CreateProps(bool force)
{
    // Properties are made once unless force is set. The folder adds none beyond the base folder's.
    if (!force && iGetNumProps() != 0)
        return;
    CTestResourceFolder::CreateProps(true);
}

CTreeNode* CAmbientListFolder::pClone() const
{
    try
    {
        return new CAmbientListFolder(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

bool CAmbientListFolder::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    if (!CFolder::AddSubNode(node, before))
        return false;
    auto* session = dynamic_cast<CSession*>(pGetParent());
    if (!session || !node)
        return true;
    CTreeNode* meant = node;
    // A link with an empty resource path is taken as the node itself. Otherwise its resource node
    // in the test's library is the list meant, and null there yields no copies.
    if (auto* link = dynamic_cast<CProxyNode*>(node); link && !link->sGetResourcePath().IsEmpty())
        meant = link->pGetResourceNode(session->pGetResources());
    auto* list = dynamic_cast<CSignalList*>(meant);
    if (!list)
        return true;
    std::vector<CSignal*> copies;
    try
    {
        list->GetSignalListCopy(copies);
    }
    catch (const std::bad_alloc& e)
    {
        // The copies made before the failure belong to this call and are deleted here. The node is
        // already added, so true is still returned.
        for (CSignal* copy : copies)
            delete copy;
        ExceptionMessage(IDS_OUT_OF_MEMORY, &e);
        return true;
    }
    catch (const CMemoryException& e)
    {
        for (CSignal* copy : copies)
            delete copy;
        ExceptionMessage(IDS_OUT_OF_MEMORY, &e);
        return true;
    }
    session->Insert(copies);
    return true;
}

bool CAmbientListFolder::RemoveSubNode(CTreeNode* node)
{
    if (bChangeRefused())
        return false;
    // All of the test's ambient signals are deleted, whichever node is removed, before the folder
    // removes the node.
    if (auto* session = dynamic_cast<CSession*>(pGetParent()))
        session->DeleteAmbients();
    return CFolder::RemoveSubNode(node);
}
