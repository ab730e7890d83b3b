/*
 * Translates unit codes to and from names. Localised names are the lexicon strings whose id is the
 * unit code, while English names come from fixed tables. Reading an English name falls back to a
 * default unit instead of failing.
 */
#include "toolwell/UnitNames.h"

#include "lexicon/Lexicon.h"

namespace
{
struct UnitName
{
    int unit;
    const char* name;
};

const UnitName FREQ_NAMES[] = {
    {FREQ_HZ, "Hz"}, {FREQ_KHZ, "KHz"}, {FREQ_MHZ, "MHz"}, {FREQ_GHZ, "GHz"}};

// In the order in which the English names are read.
const UnitName AMP_NAMES[] = {
    {AMP_DBM, "dBm"},       {AMP_DBV, "dBV"}, {AMP_DBMV, "dBmV"},     {AMP_DBUV, "dBuV"},
    {AMP_DBUV_M, "dBuV/m"}, {AMP_DBA, "dBA"}, {AMP_DBUA_M, "dBuA/m"}, {AMP_DBPT, "dBpT"},
    {AMP_DBG, "dBG"},       {AMP_V, "V"},     {AMP_MV, "mV"},         {AMP_UV, "uV"},
    {AMP_W, "W"},           {AMP_MW, "mW"},   {AMP_UW, "uW"},         {AMP_NW, "nW"},
    {AMP_PW, "pW"},         {AMP_MA, "mA"},   {AMP_UA, "uA"}};

// There is no early exit, so every code is compared; when localised names repeat, the last one in
// the list is stored.
bool findLocalised(const CString& text, const int* units, std::size_t count, int* unit)
{
    bool found = false;
    for (std::size_t i = 0; i < count; ++i)
        if (text == LexLoadString(static_cast<unsigned int>(units[i])))
        {
            if (unit)
                *unit = units[i];
            found = true;
        }
    return found;
}
} // namespace

bool GetFreqUnitForStr(const CString& text, int* unit)
{
    // Each call loads every listed name from the lexicon again.
    static const int UNITS[] = {FREQ_HZ, FREQ_KHZ, FREQ_MHZ, FREQ_GHZ};
    return findLocalised(text, UNITS, std::size(UNITS), unit);
}

bool GetAmpUnitForStr(const CString& text, int* unit)
{
    static const int UNITS[] = {AMP_DBM,    AMP_DBMV, AMP_DBUV, AMP_DBUV_M, AMP_DBV, AMP_DBA,
                                AMP_DBUA_M, AMP_DBUA, AMP_V,    AMP_UV,     AMP_MV,  AMP_W,
                                AMP_MW,     AMP_UW,   AMP_NW,   AMP_PW,     AMP_MA,  AMP_UA};
    return findLocalised(text, UNITS, std::size(UNITS), unit);
}

CString sGetFreqUnitEnu(int unit)
{
    for (const UnitName& n : FREQ_NAMES)
        if (n.unit == unit)
            return n.name;
    return CString();
}

CString sGetAmpUnitEnu(int unit)
{
    for (const UnitName& n : AMP_NAMES)
        if (n.unit == unit)
            return n.name;
    return CString();
}

FREQUNITS eGetFreqUnitEnu(const CString& text)
{
    // MHz has no test of its own and is the fallback for any other text.
    if (text.CompareNoCase("HZ") == 0)
        return FREQ_HZ;
    if (text.CompareNoCase("KHZ") == 0)
        return FREQ_KHZ;
    if (text.CompareNoCase("GHZ") == 0)
        return FREQ_GHZ;
    return FREQ_MHZ;
}

AMPUNITS eGetAmpUnitEnu(const CString& text)
{
    // Matching ignores case, so "DBUV/M" and "dbuv/m" both give dBuV/m.
    for (const UnitName& n : AMP_NAMES)
        if (text.CompareNoCase(n.name) == 0)
            return static_cast<AMPUNITS>(n.unit);
    // dB is tested after the table because it has no English name there.
    if (text.CompareNoCase("DB") == 0)
        return AMP_DB;
    return AMP_DBUV_M;
}

int nGetAmpPrecision(int unit)
{
    // The codes from AMP_V to AMP_PW form one contiguous range of linear units.
    if ((unit >= AMP_V && unit <= AMP_PW) || unit == AMP_MA || unit == AMP_UA)
        return 3;
    return 1;
}
