#pragma once
// CDeviceFolder: the folder that holds the devices of one kind in the
// resource library ("Receivers", "PreAmps", "Transducers", "Cables", "LISNs",
// "Other Devices" in the default library). A device added to it gets the
// first free position number and the folder's own node type, so a device
// copied into the "Cables" folder becomes a cable.
//
// No stored members of its own (those of CFolder). Not locked: used by the
// thread that works on its tree.

#include "support/Folder.h"

class CDeviceFolder : public CFolder
{
    DECLARE_DYNCREATE(CDeviceFolder)

public:
    static constexpr WORD CLASS_ID = 46;

    explicit CDeviceFolder(bool basePart = false);
    // The folder with a clone of every sub-node and prototype.
    CDeviceFolder(const CDeviceFolder& other, bool basePart = false);
    CDeviceFolder& operator=(const CDeviceFolder&) = delete;
    ~CDeviceFolder() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // A copy made with the copy constructor; null when it cannot be made.
    CTreeNode* pClone() const override;

    // Numbers node with the first gap among the numbers of the sub-nodes (in
    // their stored order; one more than the count when there is none), gives
    // it the folder's type and adds it as CFolder does, without a reference
    // node (before is not used).
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;

protected:
    void CreateProps(bool force) override;
};
