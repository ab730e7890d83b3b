#pragma once
// CAutoDeviceFolder: the resource-library folder of automated devices (the
// receivers folder). Its prototypes are not stored: they are the drivers
// installed on the machine for the folder's role, read from the asset server
// at every enumeration. Removing a device from the folder also removes its
// asset from the asset server.
//
// No stored members of its own. The folder's first stored prototype (for
// the receivers, a prototype of class CEMIReceiver) is only the pattern of
// the template: an automated device, owned by the folder and made at the
// first enumeration, that every enumeration call fills from the installed
// driver it reaches and returns. A caller reads (or clones) each result
// before it asks for the next; the position of a walk is its own NODEPOS
// (the index into the installed drivers). A copy starts without template.
//
// Not locked: used on the thread that works on the library tree.

#include "devices/DeviceFolder.h"

#include <memory>

class CAutoDevice;

class CAutoDeviceFolder : public CDeviceFolder
{
    DECLARE_DYNCREATE(CAutoDeviceFolder)

public:
    static constexpr WORD CLASS_ID = 47;
    // The make of the installed drivers.
    static constexpr const char* DRIVER_MAKE = "Vosbeck";

    explicit CAutoDeviceFolder(bool basePart = false);
    CAutoDeviceFolder(const CAutoDeviceFolder& other, bool basePart = false);
    ~CAutoDeviceFolder() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // A copy made with the copy constructor; null when it cannot be made.
    CTreeNode* pClone() const override;

    // The template filled from the first (next) installed driver of the
    // template's role; null when there is none, no asset server, or no
    // stored prototype that makes an automated device.
    CTreeNode* pGetFirstProtoSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextProtoSubNode(NODEPOS& pos) override;
    // Removes the node as CFolder does, then the asset of its name from the
    // asset server (every failure of that is ignored).
    bool RemoveSubNode(CTreeNode* node) override;

protected:
    void CreateProps(bool force) override;

private:
    // Fills the template from the installed driver at or after index.
    CTreeNode* pFillTemplate(NODEPOS& pos);
    // The first prototype of the folder's stored list.
    CTreeNode* pGetFirstStoredPrototype();

    std::unique_ptr<CAutoDevice> m_pTemplate;
    bool m_bStoredWalk = false; // while pGetFirstStoredPrototype runs
};
