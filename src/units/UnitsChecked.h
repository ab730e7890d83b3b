#pragma once
// Checked unit conversions for the numbers a user or a file gives: each
// answers none unless the value is a finite number that the program can
// keep and show.
//
// An amplitude must also stay a finite float in every amplitude unit that
// has a level: a level whose linear form overflows a float (such as 300 dBm
// in pW) is out of range, so that whatever unit the user picks later shows
// it. Ratios (dB) and unknown codes need a finite float only.
//
// No data; any thread.

#include "units/Units.h"

#include <optional>

// The amplitude value (in unit from) in unit to.
std::optional<float> UnitsConvertAmpChecked(double value, AMPUNITS from, AMPUNITS to);
// The frequency value (in unit from) in unit to.
std::optional<double> UnitsConvertFreqChecked(double value, FREQUNITS from, FREQUNITS to);
// The same, when the result is also a finite float (for frequencies kept as
// floats: uncertainties, bandwidths).
std::optional<float> UnitsConvertFreqToFloat(double value, FREQUNITS from, FREQUNITS to);
