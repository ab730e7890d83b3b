#pragma once
// The resource library a file holds, read straight from the file by a
// library of its own, to check what a program wrote. Header-only.

#include "devices/MeasurementResources.h"
#include "persist/DB.h"

#include <string>
#include <vector>

// The names of the nodes of the folder at path (a "^" path) in the file's
// order; none when the file holds no such folder.
inline std::vector<std::string> StoredFolderNames(const std::string& file, const char* path)
{
    CDB db;
    db.Open(CString(file));
    std::vector<std::string> names;
    {
        CMeasurementResources library;
        library.SetInMemory(false);
        library.SetOID(db.GetRootOID());
        library.Restore(&db, false, true);
        CTreeNode* folder = library.CTreeNode::pGetNodeFromPath(path, 0, 0);
        NODEPOS pos;
        for (CTreeNode* node = folder ? folder->pGetFirstSubNode(pos) : nullptr; node;
             node = folder->pGetNextSubNode(pos))
            names.push_back(node->sGetName().str());
    }
    db.Close();
    return names;
}
