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

void CAmbientListFolder::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    CFolder::AddSubNode(node, before);
    auto* session = dynamic_cast<CSession*>(pGetParent());
    if (!session || !node)
        return;
    CTreeNode* meant = node;
    if (auto* link = dynamic_cast<CProxyNode*>(node); link && !link->sGetResourcePath().IsEmpty())
        meant = link->pGetResourceNode(session->pGetResources());
    auto* list = dynamic_cast<CSignalList*>(meant);
    if (!list)
        return;
    std::vector<CSignal*> copies;
    try
    {
        list->GetSignalListCopy(copies);
    }
    catch (const std::bad_alloc& e)
    {
        for (CSignal* copy : copies)
            delete copy;
        ExceptionMessage(IDS_OUT_OF_MEMORY, &e);
        return;
    }
    catch (const CMemoryException& e)
    {
        for (CSignal* copy : copies)
            delete copy;
        ExceptionMessage(IDS_OUT_OF_MEMORY, &e);
        return;
    }
    session->Insert(copies);
}

void CAmbientListFolder::RemoveSubNode(CTreeNode* node)
{
    if (auto* session = dynamic_cast<CSession*>(pGetParent()))
        session->DeleteAmbients();
    CFolder::RemoveSubNode(node);
}
