/*
 * Finds a test's signal path by name, following a proxy link into the resource library, and
 * renames an output trace so that it does not take over a composite trace measured with another
 * detector. Both functions give up on a null test, and RefineTraceName looks the name up again
 * after each change.
 */
#include "processes/rangor/TestLookups.h"

#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"

namespace
{
constexpr unsigned int IDS_SUFFIX_PEAK = 1518;
constexpr unsigned int IDS_SUFFIX_QP = 1519;
constexpr unsigned int IDS_SUFFIX_AVG = 1520;
} // namespace

CSignalPath* test_lookups::pFindPath(CSession* session, const CString& name)
{
    if (!session)
        return nullptr;
    auto* paths = const_cast<CTreeNode*>(session->pGetPaths());
    if (!paths)
        return nullptr;
    CTreeNode* node = paths->pGetSubNode(name, 0, 0);
    // A proxy node stands for a node in the resource library. A link that resolves to nothing
    // leaves a null node, which the cast below passes on as null.
    if (auto* link = dynamic_cast<CProxyNode*>(node))
        node = link->pGetResourceNode(session->pGetResources());
    // A node of another type also gives null.
    return dynamic_cast<CSignalPath*>(node);
}

bool test_lookups::RefineTraceName(CSession* session, CString& name, DETECTOR detector)
{
    unsigned int suffixId = 0;
    switch (detector)
    {
    case DETECTOR_PEAK:
        suffixId = IDS_SUFFIX_PEAK;
        break;
    case DETECTOR_QUASI_PEAK:
        suffixId = IDS_SUFFIX_QP;
        break;
    case DETECTOR_AVERAGE:
        suffixId = IDS_SUFFIX_AVG;
        break;
    default:
        // The detector is checked before the test, so an unknown detector answers false even when
        // the test is null.
        return false;
    }
    if (!session)
        return false;
    const CString suffix = LexLoadString(suffixId);
    bool changed = false;
    // For example, if "Scan" is held by a quasi-peak trace and the detector is peak, the name
    // becomes "Scan" plus a blank and the peak suffix. If that name is also held by another
    // detector's trace, the suffix is appended again.
    while (CCompositeTrace* trace = session->pGetCompositeTrace(name))
    {
        // A trace without points (one a stopped run made) was taken with no
        // detector at all: the run takes it over under its name.
        if (trace->eGetDetector() == detector || trace->nGetTotalPoints() == 0)
            break;
        name = name + " " + suffix;
        changed = true;
    }
    return changed;
}
