#pragma once
// The output-trace names of the sweep processes (and, for the graph
// settings, of the trace math processes) that run before a process of a
// sequence, for the settings sheets embedded in a sequence's process view,
// which offer those traces beside the test's own.
//
// Reads the test tree only; user-interface thread, while no run is going.

#include "platform/String.h"

#include <vector>

class CTreeNode;

// Appends the output-trace name of each sweep process found below the
// folder, depth first in sequence order, until the process pStop is reached;
// false once it was reached.
bool bCollectSweepOutputs(CTreeNode* pFolder, const CTreeNode* pStop, std::vector<CString>& names);
// As bCollectSweepOutputs, and also the names of the traces each trace math
// process found is set to make: max hold, min hold and, when bIncludeAB,
// the A - B trace.
bool bCollectTraceOutputs(CTreeNode* pFolder, const CTreeNode* pStop, bool bIncludeAB,
                          std::vector<CString>& names);
