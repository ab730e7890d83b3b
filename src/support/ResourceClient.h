#pragma once
// CResourceClient: the interface through which an object hears about changes
// of the tree nodes it uses (added, deleted, modified, renamed). It carries no
// data and is used as a second base by classes that also derive from a tree
// node; every operation does nothing by default.

#include "platform/String.h"

#include <set>

class CTreeNode;

class CResourceClient
{
public:
    CResourceClient() = default;
    CResourceClient(const CResourceClient&) = default;
    CResourceClient& operator=(const CResourceClient&) = default;
    virtual ~CResourceClient();

    // True when the client uses node (false by default).
    virtual bool bResourceInUse(CTreeNode* node);
    virtual void ResourceAdded(CTreeNode* parent, CTreeNode* node);
    virtual void ResourceDeleted(CTreeNode* node);
    virtual void ResourceModified(CTreeNode* node);
    virtual void ResourceRenamed(CTreeNode* node, CString oldName);
    // Adds to numbers the numbers of the devices of the type that the client
    // holds of its own or names by a link, so that a new device of the
    // library never takes one of them (nothing by default).
    virtual void NoteDeviceNumbersInUse(unsigned int type, std::set<int>& numbers);
};
