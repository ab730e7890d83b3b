#include "vistal/ui/common/SweepOutputNames.h"

#include "ordovan/Sequence.h"
#include "processes/rangor/CompositeSweepProcess.h"

bool bCollectSweepOutputs(CTreeNode* pFolder, const CTreeNode* pStop, std::vector<CString>& names)
{
    NODEPOS pos{};
    for (CTreeNode* node = pFolder->pGetFirstSubNode(pos); node;
         node = pFolder->pGetNextSubNode(pos))
    {
        if (node == pStop)
            return false;
        if (auto* sweep = dynamic_cast<CCompositeSweepProcess*>(node))
            names.push_back(sweep->sGetOutputTraceName());
        else if (!bCollectSweepOutputs(node, pStop, names))
            return false;
    }
    return true;
}
