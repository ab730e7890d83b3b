#pragma once
// What the sweep asks of its test by name: the signal path of a band and the
// refined name of the output trace. Plain functions over the test; they run
// on the sequence worker (or any thread that may read the test's tree).

#include "platform/String.h"
#include "support/ReceiverStateRecord.h"

class CSession;
class CSignalPath;

namespace test_lookups
{
// The test's signal path of that name, a link followed to the resource
// library; null when there is none, the link cannot be resolved or the test
// is null.
CSignalPath* pFindPath(CSession* session, const CString& name);
// While the test holds a composite trace of that name taken with another
// detector, appends a blank and the detector's suffix ("- Peak", "- QP",
// "- Avg"); other detectors leave the name, and so does a trace without
// points, which was taken with no detector. True when the name changed.
bool RefineTraceName(CSession* session, CString& name, DETECTOR detector);
} // namespace test_lookups
