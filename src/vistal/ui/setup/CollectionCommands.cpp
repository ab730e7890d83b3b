/*
 * The two collection commands on tree nodes: Add clones a prototype, makes the clone writable and
 * attaches it to the folder. Delete detaches a prototype through its folder and frees it.
 */
#include "vistal/ui/setup/CollectionCommands.h"

#include "persist/Exception.h"
#include "support/TreeNode.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ui/setup/SetupTexts.h"

#include <new>

bool AddFromPrototype(QWidget* pView, CTreeNode* pFolder, const CTreeNode* pProto)
{
    if (!pFolder || !pProto)
        return false;
    CTreeNode* clone = nullptr;
    try
    {
        clone = pProto->pClone();
    }
    catch (const std::bad_alloc&)
    {
        // An allocation failure is reported the same way as a clone that came back null.
        clone = nullptr;
    }
    if (!clone)
    {
        ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, pView);
        return false;
    }
    clone->SetReadOnly(false);
    if (pFolder->AddSubNode(clone))
        return true;
    // The folder refused the clone, so it is still owned here and must be freed.
    delete clone;
    return false;
}

bool DeletePrototype(QWidget* /*pView*/, CTreeNode* pFolder, CTreeNode* pProto)
{
    if (!pFolder || !pProto)
        return false;
    // A refusal or a failure has been told; the prototype then stays.
    if (!pFolder->RemoveProtoSubNode(pProto))
        return false;
    // Once removed, the prototype no longer belongs to the folder, so it is freed here.
    delete pProto;
    return true;
}
