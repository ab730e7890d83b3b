#pragma once
// The Add and Delete commands of the collection views, which list the
// prototypes a folder offers: Add makes a writable copy of a prototype and
// adds it to the folder; Delete removes a prototype from its folder and
// deletes it. Failures are shown with the view as parent.
// User-interface thread only.

class CTreeNode;
class QWidget;

// Adds a writable clone of the prototype to the folder; a clone that cannot
// be made shows 4808 and adds nothing. False when nothing was added.
bool AddFromPrototype(QWidget* pView, CTreeNode* pFolder, const CTreeNode* pProto);
// Removes the prototype from the folder and deletes it; a refused removal
// shows 4825 with the reason and keeps the prototype. False when kept.
bool DeletePrototype(QWidget* pView, CTreeNode* pFolder, CTreeNode* pProto);
