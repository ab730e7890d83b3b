#pragma once
// Another program on a resource library file, as a second program process
// holds it: a connection of its own and the tree it read from the file.
// What it writes goes through its library's one write, as the program's
// does. Header-only.

#include "devices/MeasurementResources.h"
#include "persist/DB.h"

#include <string>
#include <vector>

struct LibraryProgram
{
    // The library of the file, read shallowly (whole with bWhole).
    explicit LibraryProgram(const std::string& file, bool bWhole = false)
    {
        db.Open(CString(file));
        root.SetInMemory(false);
        root.SetOID(db.GetRootOID());
        root.Restore(&db, false, !bWhole);
    }
    ~LibraryProgram() { db.Close(); }
    LibraryProgram(const LibraryProgram&) = delete;
    LibraryProgram& operator=(const LibraryProgram&) = delete;

    // The node of a path below the root ("Equipment^Cables"), as this
    // program's tree holds it; null when none.
    CTreeNode* Node(const char* path) { return root.CTreeNode::pGetNodeFromPath(path, 0, 0); }
    // The node as the file holds it now, read whole; null when none.
    template <class T> T* Stored(const char* path)
    {
        root.TakeOutsideChanges();
        auto* node = dynamic_cast<T*>(Node(path));
        if (node)
        {
            node->SetInMemory(false);
            node->Restore(&db, false, false);
        }
        return node;
    }
    // The names of the folder's nodes, as this program's tree holds them.
    std::vector<std::string> Names(const char* path)
    {
        std::vector<std::string> names;
        CTreeNode* folder = Node(path);
        NODEPOS pos;
        for (CTreeNode* node = folder ? folder->pGetFirstSubNode(pos) : nullptr; node;
             node = folder->pGetNextSubNode(pos))
            names.push_back(node->sGetName().str());
        return names;
    }

    CDB db;
    CMeasurementResources root{false};
};
