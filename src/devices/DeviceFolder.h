#pragma once
// CDeviceFolder: the folder that holds the devices of one kind in the
// resource library ("Receivers", "PreAmps", "Transducers", "Cables", "LISNs",
// "Other Devices" in the default library). A device added to it gets the
// folder's own node type, so a device copied into the "Cables" folder becomes
// a cable, and the first free position number.
//
// Links (of signal paths, of tests) find a device by its type and number, so
// a number is free only when nothing names it any more: no device of the
// folder holds it, no link of a signal path of the library names it under the
// folder's type, and no client of the library (the open test: a device of
// its own kept after the library's was deleted, a link of its paths) uses
// it. A number freed by a deletion therefore stays free of new devices while
// a link still names the deleted device; the link keeps showing it missing
// instead of taking over whatever device comes next.
//
// No stored members of its own (those of CFolder). Not locked: used by the
// thread that works on its tree.

#include "support/Folder.h"

#include <memory>
#include <set>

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

    // Gives node the folder's type and the lowest free number (see the top
    // of the file), as the library stands once what other programs stored
    // is taken, and adds it as CFolder does, without a reference node
    // (before is not used); number and addition are one write of the
    // library. The node that a replacement took the place of (ReplaceSubNode
    // after the removal of the node replacing it, as Replace with and the
    // receiver wizard do) takes the removed node's number when no sub-node
    // holds it, so that the links of the one removed name it.
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    // A device put back whole (by Undo, or pasted after it was cut) keeps
    // its number when it is of the folder's type and no sub-node holds the
    // number: it is the device the links of that number name. Any other node
    // is numbered as AddSubNode numbers it.
    bool AddSubNodeAsIs(CTreeNode* node, CTreeNode* before = nullptr) override;
    // As CFolder; the number of the node removed is remembered for a
    // replacement that follows.
    bool RemoveSubNode(CTreeNode* node) override;
    // As CFolder; oldNode is remembered as the node that the replacement
    // took the place of.
    bool ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement) override;

protected:
    void CreateProps(bool force) override;

private:
    // Adds node under number (the folder's type given), in one write of the
    // library with the numbering; number 0: the lowest free number.
    bool bAddNumbered(CTreeNode* node, int number);
    // The numbers that are not free (see the top of the file).
    std::set<int> NumbersInUse();
    // Whether a sub-node holds the number.
    bool bHeldBySubNode(int number);

    // The number of the node removed last, until a node is added or a
    // replacement has taken it; and the node a replacement took the place
    // of (compared only, never used) with that number, until the next add.
    int m_nRemoved = 0;
    const CTreeNode* m_pReplaced = nullptr;
    std::weak_ptr<const void> m_replacedLife;
    int m_nReplacedTakes = 0;
};
