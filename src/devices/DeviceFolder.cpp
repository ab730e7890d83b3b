#include "devices/DeviceFolder.h"

#include <exception>

IMPLEMENT_DYNCREATE(CDeviceFolder, CFolder)

CDeviceFolder::CDeviceFolder(bool basePart) : CFolder(true)
{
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

bool CDeviceFolder::AddSubNode(CTreeNode* node, CTreeNode*)
{
    if (!node)
        return true;
    if (bChangeRefused())
        return false;
    int i = 0;
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
    {
        if (sub->nGetNumber() > i + 1)
            break;
        ++i;
    }
    node->SetNumber(i + 1);
    node->SetType(nGetType());
    return CFolder::AddSubNode(node, nullptr);
}
