#pragma once
// CAmbientListFolder: the test's folder of ambient lists. While the folder
// belongs to a test, adding an ambient list (a signal list, or a link to one
// in the library) copies its signals into the test's signal list, and
// removing a node deletes the test's ambient signals. No stored members of
// its own.

#include "devices/TestResourceFolder.h"

class CAmbientListFolder : public CTestResourceFolder
{
    DECLARE_DYNCREATE(CAmbientListFolder)

public:
    static constexpr WORD CLASS_ID = 66;
    static constexpr unsigned int IDS_OUT_OF_MEMORY = 4808;

    explicit CAmbientListFolder(bool basePart = false);
    CAmbientListFolder(const CAmbientListFolder& other, bool basePart = false);
    CAmbientListFolder& operator=(const CAmbientListFolder&) = delete;
    ~CAmbientListFolder() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // Adds the node as a folder does; then, under a test, inserts copies of
    // the signals of the list meant (a link's resource node, else the node)
    // into the test. When memory runs out while copying, the copies made are
    // deleted and the user is told (4808).
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    // Under a test, deletes the test's ambient signals; then removes the node
    // as a folder does.
    bool RemoveSubNode(CTreeNode* node) override;

protected:
    void CreateProps(bool force) override;
};
