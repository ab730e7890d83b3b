/*
 * Wraps the unchecked conversions of Units.h with range checks on the input and on the results. An
 * amplitude is narrowed to float and converted once to dBm. From that dBm value it is converted
 * into every level unit, and the answer is none if any of those results is infinite. A frequency
 * needs only a finite input and a finite result.
 */
#include "units/UnitsChecked.h"

#include "units/NoValueMarks.h"

#include <cfloat>
#include <cmath>

namespace
{
bool bFiniteFloat(double value)
{
    // isfinite alone is not enough here, because 1e39 is a finite double but has no finite float.
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// Every amplitude unit that has a level.
constexpr AMPUNITS LEVEL_UNITS[] = {AMP_DBM, AMP_DBUV, AMP_DBUV_M, AMP_DBMV, AMP_DBV,
                                    AMP_V,   AMP_MV,   AMP_UV,     AMP_W,    AMP_MW,
                                    AMP_UW,  AMP_NW,   AMP_PW,     AMP_DBPT, AMP_MA,
                                    AMP_DBA, AMP_DBUA, AMP_DBUA_M, AMP_DBG,  AMP_UA};

bool bIsLevelUnit(AMPUNITS unit)
{
    for (const AMPUNITS level : LEVEL_UNITS)
        if (level == unit)
            return true;
    return false;
}
} // namespace

std::optional<float> UnitsConvertAmpChecked(double value, AMPUNITS from, AMPUNITS to)
{
    if (!bFiniteFloat(value))
        return std::nullopt;
    const auto narrow = static_cast<float>(value);
    // The no-value mark and ratio or unknown codes pass straight through, since Units.h returns
    // them bit for bit.
    if (narrow == NOVAL || !bIsLevelUnit(from))
        return UnitsConvertAmp(narrow, from, to);
    // The conversion gives an infinite float where a level overflows.
    const float dBm = UnitsConvertAmp(narrow, from, AMP_DBM);
    // A linear value without a level gives the no-value mark, as unchecked.
    if (dBm == NOVAL)
        return UnitsConvertAmp(narrow, from, to);
    if (!std::isfinite(dBm))
        return std::nullopt;
    // Every unit is tested from the one dBm value rather than from the input. That makes the
    // answer the same whichever unit the value was typed in.
    for (const AMPUNITS unit : LEVEL_UNITS)
        if (!std::isfinite(UnitsConvertAmp(dBm, AMP_DBM, unit)))
            return std::nullopt;
    return UnitsConvertAmp(narrow, from, to);
}

std::optional<double> UnitsConvertFreqChecked(double value, FREQUNITS from, FREQUNITS to)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double converted = UnitsConvertFreq(value, from, to);
    if (!std::isfinite(converted))
        return std::nullopt;
    return converted;
}

std::optional<float> UnitsConvertFreqToFloat(double value, FREQUNITS from, FREQUNITS to)
{
    const auto converted = UnitsConvertFreqChecked(value, from, to);
    // A frequency such as 1e40 Hz passes the double check but fails here.
    if (!converted || !bFiniteFloat(*converted))
        return std::nullopt;
    return static_cast<float>(*converted);
}
