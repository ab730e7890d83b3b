#pragma once
// What one sweep run can hold: the number of receiver segments over all its
// bands and the number of trace points those segments bring into the output
// trace. A band is cut into segments before the first one is swept; one
// that would need more is refused there, and the sweep dialog and band views
// refuse such a band as it is typed. About 200 MB of output trace at most;
// a band of automatic settings over the whole receiver range makes a few
// hundred segments.
//
// The checks of a band before it is stored or cut tell the user what is
// wrong (a warning box owned by parent, through the user messages) and
// answer false. Stateless; the checks on the thread that may call the
// receiver (a form's user-interface thread, the run's worker).

#include "platform/String.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

class CEMIReceiver;
class QWidget;

namespace sweep_limits
{
inline constexpr std::size_t MAX_RUN_SEGMENTS = 100000;
inline constexpr double MAX_RUN_POINTS = 10000000.0;

// The segments a span of Hz needs at a segment size (Hz), without overlap
// (the fewest it can take); infinity when the size is not above 0.
inline double dSegmentsFor(double span, double segmentSize)
{
    if (!(segmentSize > 0.0))
        return INFINITY;
    return std::ceil(span / segmentSize);
}

// Whether a run of that many segments of that many points each fits.
inline bool bFits(double segments, double pointsPerSegment)
{
    return segments <= static_cast<double>(MAX_RUN_SEGMENTS) &&
           segments * std::max(pointsPerSegment, 1.0) <= MAX_RUN_POINTS;
}

// Start below stop (3544 "Sweep start frequency is >= stop frequency!"),
// then, with a receiver, both within the range of its input of that name
// (3522 when the receiver cannot tell it, 3523 with the input's limits in
// MHz). Frequencies in Hz; a value that is not a number fails the first
// test. low gets the input's lower limit when asked for and known.
bool bCheckRange(double start, double stop, CEMIReceiver* receiver, const CString& input,
                 QWidget* parent, double* low = nullptr);
// Whether a band of start to stop (Hz) cut into segments of segmentSize
// (Hz) of that many points fits into a run that has made segmentsBefore
// segments of other bands (11100 with the band and the segments the run
// needs when not). A size not above 0 passes: such a band is refused as
// one whose segments cannot advance.
bool bCheckSegments(double start, double stop, double segmentSize, unsigned int points,
                    QWidget* parent, double segmentsBefore = 0.0);
} // namespace sweep_limits
