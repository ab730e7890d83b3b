/*
 * Converts amplitudes and frequencies between units. Each amplitude unit maps to a rule, a scale
 * and a dBm offset. A value is taken to dBm by the source rule, back out by the target rule, and
 * then narrowed to float. Frequencies scale by powers of ten. Unknown units and the no-value marks
 * pass through unchanged.
 */
#include "units/Units.h"

#include "units/NoValueMarks.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace
{
// Level of 1 uV at 50 ohm in dBm: 10 log10(1e-12 V^2 / 50 ohm / 1 mW).
const double DBUV_IN_DBM = -(90.0 + 10.0 * std::log10(50.0));

enum class Scale
{
    LOG,       // dBm = value + offset
    LINEAR_20, // dBm = 20 log10(value) + offset (voltages, currents)
    LINEAR_10  // dBm = 10 log10(value) + offset (powers)
};

struct AmpRule
{
    Scale scale;
    double offset;
};

// Offsets build on DBUV_IN_DBM, about -106.99. dBmV adds 60, so 0 dBmV is about -46.99 dBm. The
// watt units step 30 dB per factor of 1000 from mW, so 1 W is 30 dBm. Any other unit gives null.
std::optional<AmpRule> ampRule(AMPUNITS unit)
{
    switch (unit)
    {
    case AMP_DBM:
        return AmpRule{Scale::LOG, 0.0};
    case AMP_DBUV:
    case AMP_DBUV_M:
    case AMP_DBUA:
    case AMP_DBUA_M:
    case AMP_DBPT:
        return AmpRule{Scale::LOG, DBUV_IN_DBM};
    case AMP_DBMV:
        return AmpRule{Scale::LOG, DBUV_IN_DBM + 60.0};
    case AMP_DBV:
    case AMP_DBA:
        return AmpRule{Scale::LOG, DBUV_IN_DBM + 120.0};
    case AMP_DBG:
        return AmpRule{Scale::LOG, DBUV_IN_DBM + 160.0};
    case AMP_V:
        return AmpRule{Scale::LINEAR_20, DBUV_IN_DBM + 120.0};
    case AMP_MV:
    case AMP_MA:
        return AmpRule{Scale::LINEAR_20, DBUV_IN_DBM + 60.0};
    case AMP_UV:
    case AMP_UA:
        return AmpRule{Scale::LINEAR_20, DBUV_IN_DBM};
    case AMP_W:
        return AmpRule{Scale::LINEAR_10, 30.0};
    case AMP_MW:
        return AmpRule{Scale::LINEAR_10, 0.0};
    case AMP_UW:
        return AmpRule{Scale::LINEAR_10, -30.0};
    case AMP_NW:
        return AmpRule{Scale::LINEAR_10, -60.0};
    case AMP_PW:
        return AmpRule{Scale::LINEAR_10, -90.0};
    default:
        return std::nullopt;
    }
}

std::optional<double> toDbm(double value, const AmpRule& rule)
{
    switch (rule.scale)
    {
    case Scale::LOG:
        return value + rule.offset;
    case Scale::LINEAR_20:
        // Zero, negative and NaN values have no logarithm; UnitsConvertAmp turns this null into
        // NOVAL.
        if (!(value > 0.0))
            return std::nullopt;
        return 20.0 * std::log10(value) + rule.offset;
    case Scale::LINEAR_10:
        if (!(value > 0.0))
            return std::nullopt;
        return 10.0 * std::log10(value) + rule.offset;
    }
    return std::nullopt;
}

double fromDbm(double dbm, const AmpRule& rule)
{
    switch (rule.scale)
    {
    case Scale::LOG:
        // Example: 1 mV to dBuV: 20 log10(1) - 46.99 = -46.99 dBm, then -46.99 + 106.99 = 60 dBuV.
        return dbm - rule.offset;
    case Scale::LINEAR_20:
        return std::pow(10.0, (dbm - rule.offset) / 20.0);
    case Scale::LINEAR_10:
        return std::pow(10.0, (dbm - rule.offset) / 10.0);
    }
    return dbm;
}

// Narrows to float; values beyond the float range become infinite.
float toFloat(double value)
{
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

std::optional<double> freqFactor(FREQUNITS unit)
{
    switch (unit)
    {
    case FREQ_HZ:
        return 1.0;
    case FREQ_KHZ:
        return 1e3;
    case FREQ_MHZ:
        return 1e6;
    case FREQ_GHZ:
        return 1e9;
    default:
        return std::nullopt;
    }
}
} // namespace

float UnitsConvertAmp(float value, AMPUNITS from, AMPUNITS to)
{
    // NOVAL is returned as it is, never converted.
    if (from == to || value == NOVAL)
        return value;
    const auto ruleFrom = ampRule(from);
    const auto ruleTo = ampRule(to);
    // An unknown unit on either side leaves the value as given.
    if (!ruleFrom || !ruleTo)
        return value;
    const auto dbm = toDbm(value, *ruleFrom);
    // A linear unit given a value that is not positive yields NOVAL.
    if (!dbm)
        return NOVAL;
    return toFloat(fromDbm(*dbm, *ruleTo));
}

double UnitsConvertFreq(double value, FREQUNITS from, FREQUNITS to)
{
    // Both marks pass through, so arrays may mix them with real values.
    if (from == to || value == NOFREQ || value == static_cast<double>(NOVAL))
        return value;
    const auto factorFrom = freqFactor(from);
    const auto factorTo = freqFactor(to);
    if (!factorFrom || !factorTo)
        return value;
    // Both ratios are exact powers of ten; dividing by one keeps 1 MHz in Hz
    // and back exactly where multiplying by 1e-6 would not.
    if (*factorFrom >= *factorTo)
        return value * (*factorFrom / *factorTo);
    // Example: 5e6 kHz to GHz divides by 1e9 / 1e3 = 1e6, giving 5.
    return value / (*factorTo / *factorFrom);
}

void UnitsConvertFreqArray(double* values, unsigned int count, FREQUNITS from, FREQUNITS to)
{
    // Each of the count elements is converted in place; a null array is left alone.
    if (!values)
        return;
    for (unsigned int i = 0; i < count; ++i)
        values[i] = UnitsConvertFreq(values[i], from, to);
}

void UnitsConvertAmpArray(float* values, unsigned int count, AMPUNITS from, AMPUNITS to)
{
    if (!values)
        return;
    // Each element follows UnitsConvertAmp, so NOVAL entries stay NOVAL.
    for (unsigned int i = 0; i < count; ++i)
        values[i] = UnitsConvertAmp(values[i], from, to);
}
