#pragma once
// One text row for every node of a tree, in walk order: the node, then its
// prototypes, then its sub-nodes, each level indented by two blanks. A row
// holds what the default-tree builders set: "P " for a prototype, name,
// class, type, flags, "ro"/"rw", icon, view class and, for a prototype node,
// the class it makes. A folder's prototypes are read from its stored list
// (the receivers folder's own enumeration asks the asset server).

#include <string>
#include <vector>

class CTreeNode;

std::vector<std::string> TreeRows(CTreeNode& root);
