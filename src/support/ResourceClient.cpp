/*
 * Default bodies of the resource-client notifications: no node is reported in use, and every
 * change notice and device-number query is ignored.
 */
#include "support/ResourceClient.h"

CResourceClient::~CResourceClient() = default;

bool CResourceClient::bResourceInUse(CTreeNode*)
{
    return false;
}

void CResourceClient::ResourceAdded(CTreeNode*, CTreeNode*) {}

void CResourceClient::ResourceDeleted(CTreeNode*) {}

void CResourceClient::ResourceModified(CTreeNode*) {}

void CResourceClient::ResourceRenamed(CTreeNode*, CString) {}

void CResourceClient::NoteDeviceNumbersInUse(unsigned int, std::set<int>&) {}
