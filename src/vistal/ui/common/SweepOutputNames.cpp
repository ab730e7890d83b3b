/*
 * Walks a folder's sub-nodes depth first, appending output-trace names to the caller's vector. The
 * two public functions share one recursive walk and differ only in whether trace math nodes count
 * and whether their difference trace does.
 */
#include "vistal/ui/common/SweepOutputNames.h"

#include "ordovan/Sequence.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"

#include <utility>

namespace
{
// Sweep outputs; with bTraceMath trace math outputs too (A - B ones when
// bIncludeAB).
bool bCollect(CTreeNode* pFolder, const CTreeNode* pStop, bool bTraceMath, bool bIncludeAB,
              std::vector<CString>& names)
{
    NODEPOS pos{};
    for (CTreeNode* node = pFolder->pGetFirstSubNode(pos); node;
         node = pFolder->pGetNextSubNode(pos))
    {
        // Returning false here unwinds every level of the recursion at once, so no node after the
        // stop is visited.
        if (node == pStop)
            return false;
        // Sweep and trace math nodes are not searched below; only other nodes are recursed into.
        if (auto* sweep = dynamic_cast<CCompositeSweepProcess*>(node))
            names.push_back(sweep->sGetOutputTraceName());
        else if (auto* math = bTraceMath ? dynamic_cast<CTraceMathProcess*>(node) : nullptr)
        {
            // A name is taken only when its flag is set and it is not empty. For max on and named,
            // min off, and diff on with bIncludeAB false, only the max name is added.
            const std::pair<bool, CString> made[] = {
                {math->bGetCreateMaxTrace(), math->sGetMaxTraceName()},
                {math->bGetCreateMinTrace(), math->sGetMinTraceName()},
                {bIncludeAB && math->bGetCreateDiffTrace(), math->sGetDiffTraceName()}};
            for (const auto& [bMade, name] : made)
                if (bMade && !name.IsEmpty())
                    names.push_back(name);
        }
        else if (!bCollect(node, pStop, bTraceMath, bIncludeAB, names))
            return false;
    }
    // Names found are kept in the vector whichever value is returned.
    return true;
}
} // namespace

bool bCollectSweepOutputs(CTreeNode* pFolder, const CTreeNode* pStop, std::vector<CString>& names)
{
    return bCollect(pFolder, pStop, false, false, names);
}

bool bCollectTraceOutputs(CTreeNode* pFolder, const CTreeNode* pStop, bool bIncludeAB,
                          std::vector<CString>& names)
{
    return bCollect(pFolder, pStop, true, bIncludeAB, names);
}
