#pragma once
// A receiver's signal record as text, field by field, for comparing records
// in tests (a byte comparison would read the padding) with a readable
// failure message.

#include "korbelhost/EMIReceiver.h"
#include "platform/String.h"

#include <string>

inline std::string ReceiverSignalText(const __MIDL_IEMIReceiver_0001& s)
{
    return CString::Formatted("freq %.17g peak %.9g qp %.9g avg %.9g uncertainty %.17g rbw %.9g "
                              "vbw %.9g",
                              s.dFreq, s.fPeakAmp, s.fQPAmp, s.fAvgAmp, s.dFreqUncertainty, s.fRBW,
                              s.fVBW)
        .str();
}
