/*
 * Checks a sweep's frequency edges against the range of the receiver's input, and a band's segment
 * count against the receiver's trace points; each failure shows a warning under parent and returns
 * false.
 */
#include "processes/rangor/SweepLimits.h"

#include "devices/EMIReceiver.h"
#include "lexicon/Lexicon.h"
#include "processes/rangor/RangorTexts.h"
#include "toolwell/MessageFunctions.h"
#include "units/NoValueMarks.h"

namespace sweep_limits
{
namespace
{
constexpr unsigned int IDS_RECEIVER_NOT_ONLINE = 3522;
constexpr unsigned int IDS_RANGE_FOR_INPUT = 3523;
constexpr unsigned int IDS_MHZ = 66;
// "The band from %1 Hz to %2 Hz needs at least %3 segments; ..." (the text
// names the limits above).
constexpr unsigned int IDS_TOO_MANY_SEGMENTS = 11100;
} // namespace

bool bCheckRange(double start, double stop, CEMIReceiver* receiver, const CString& input,
                 QWidget* parent, double* low)
{
    // Equal edges fail too, and a NaN edge fails because the comparison is then false.
    if (!(stop > start))
    {
        WarningMessage(rangor_texts::IDS_START_NOT_BELOW_STOP, parent);
        return false;
    }
    // Without a receiver only the edge order is checked, and low is left as it was.
    if (!receiver)
        return true;
    double inputLow = NOFREQ;
    double inputHigh = NOFREQ;
    if (!receiver->bGetFrequencyRange(input, inputLow, inputHigh))
    {
        WarningMessage(IDS_RECEIVER_NOT_ONLINE, parent);
        return false;
    }
    // Both edges must lie within the input's range, ends included; the warning gives that range in
    // MHz, so 9000 Hz reads as a padded 0.009.
    if (!(start >= inputLow && stop <= inputHigh))
    {
        const CString mhz = LexLoadString(IDS_MHZ);
        const CString lowText = CString::Formatted("%10.3lf ", inputLow / 1000000.0) + mhz;
        const CString highText = CString::Formatted("%10.3lf ", inputHigh / 1000000.0) + mhz;
        WarningMessage(IDS_RANGE_FOR_INPUT, parent, lowText.c_str(), highText.c_str(),
                       input.c_str());
        return false;
    }
    // low is optional and is written only when the check passes.
    if (low)
        *low = inputLow;
    return true;
}

bool bCheckSegments(double start, double stop, double segmentSize, unsigned int points,
                    QWidget* parent, double segmentsBefore)
{
    // segmentsBefore adds the segments already counted for earlier bands, so the limit applies to
    // the total.
    const double segments = segmentsBefore + dSegmentsFor(stop - start, segmentSize);
    // A segment size that is not positive, or is NaN, is not checked and passes.
    if (!(segmentSize > 0.0) || bFits(segments, points))
        return true;
    // The warning gives the edges to three decimals and the total segment count rounded to a whole
    // number.
    WarningMessage(IDS_TOO_MANY_SEGMENTS, parent, CString::Formatted("%.3f", start).c_str(),
                   CString::Formatted("%.3f", stop).c_str(),
                   CString::Formatted("%.0f", segments).c_str());
    return false;
}
} // namespace sweep_limits
