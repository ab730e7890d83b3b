/*
 * Provides a device folder whose prototypes are computed, not stored. The first and next prototype
 * calls each fill one owned template device from the asset server's installed asset at the walk's
 * index, and return that template. The template is cloned once from the folder's first stored
 * prototype. While that prototype is found, m_bStoredWalk sends the next-prototype override to the
 * stored list. Server and construction failures become null instead of exceptions, and removing a
 * node also removes its asset.
 */
#include "devices/AutoDeviceFolder.h"

#include "devices/AssetServerConnection.h"
#include "devices/AutoDevice.h"
#include "platform/FlagScope.h"

#include <exception>

IMPLEMENT_DYNCREATE(CAutoDeviceFolder, CDeviceFolder)

CAutoDeviceFolder::CAutoDeviceFolder(bool basePart) : CDeviceFolder(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAutoDeviceFolder::CAutoDeviceFolder(const CAutoDeviceFolder& other, bool basePart)
    : CDeviceFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAutoDeviceFolder::~CAutoDeviceFolder() = default;

void CAutoDeviceFolder::CreateProps(bool force)
{
    // Registers nothing of its own; unless forced, a folder with properties already registered is
    // left alone.
    if (!force && iGetNumProps() != 0)
        return;
    CDeviceFolder::CreateProps(true);
}

CTreeNode* CAutoDeviceFolder::pClone() const
{
    try
    {
        return new CAutoDeviceFolder(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        // A failed copy is reported as null, so callers must check the result.
        return nullptr;
    }
}

CTreeNode* CAutoDeviceFolder::pGetFirstProtoSubNode(NODEPOS& pos)
{
    pos.nNext = 0;
    return pFillTemplate(pos);
}

CTreeNode* CAutoDeviceFolder::pGetNextProtoSubNode(NODEPOS& pos)
{
    // The base stored walk calls this virtual while pGetFirstStoredPrototype runs; answering from
    // the stored list stops it recursing into pFillTemplate.
    if (m_bStoredWalk)
        return CFolder::pGetNextProtoSubNode(pos);
    ++pos.nNext;
    return pFillTemplate(pos);
}

CTreeNode* CAutoDeviceFolder::pFillTemplate(NODEPOS& pos)
{
    try
    {
        CAssetServerConnection server;
        if (!server.pGetServer())
            return nullptr;
        if (!m_pTemplate)
        {
            CTreeNode* proto = pGetFirstStoredPrototype();
            std::unique_ptr<CTreeNode> clone(proto ? proto->pClone() : nullptr);
            auto* device = dynamic_cast<CAutoDevice*>(clone.get());
            // A stored prototype that clones to something other than an automated device leaves no
            // template, and every walk yields null.
            if (!device)
                return nullptr;
            // Ownership passes to m_pTemplate only after the cast succeeds; a clone of another
            // type is deleted by the unique_ptr.
            clone.release();
            m_pTemplate.reset(device);
            m_pTemplate->SetDefaultProto(false);
        }
        int index = static_cast<int>(pos.nNext);
        InstalledAsset installed;
        if (server->AMGetInstalledAsset(m_pTemplate->eGetRole(), index, installed) != AS_S_OK)
            return nullptr;
        // The index as it stands after the call is written back, so the next call's increment
        // starts from it.
        pos.nNext = static_cast<size_t>(index);
        m_pTemplate->SetName(installed.Name);
        m_pTemplate->SetModel(installed.Name);
        m_pTemplate->SetMake(DRIVER_MAKE);
        m_pTemplate->SetDriverID(installed.DriverID);
        m_pTemplate->SetDriverFileName(installed.DriverFileName);
        m_pTemplate->SetLibrary(installed.Library);
        return m_pTemplate.get();
    }
    catch (const std::exception&) // an enumeration that fails yields no prototype
    {
        return nullptr;
    }
}

CTreeNode* CAutoDeviceFolder::pGetFirstStoredPrototype()
{
    // CFolder's walk goes on through the virtual next-prototype operation,
    // which answers from the stored list while this runs.
    const CFlagScope walk(m_bStoredWalk);
    NODEPOS pos;
    return CFolder::pGetFirstProtoSubNode(pos);
}

bool CAutoDeviceFolder::RemoveSubNode(CTreeNode* node)
{
    if (!CDeviceFolder::RemoveSubNode(node))
        return false;
    // A null node that the base accepted has no asset to remove.
    if (!node)
        return true;
    try
    {
        CAssetServerConnection server;
        if (server.pGetServer())
            server->AMRemoveAsset(node->sGetName());
    }
    catch (const std::exception&) // the node stays removed whatever the server says
    {
    }
    return true;
}
