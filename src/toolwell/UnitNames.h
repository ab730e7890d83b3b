#pragma once
// Names of the frequency and amplitude units: in the user's language (the
// text numbered by the unit code) and in English (fixed names used by the
// text files), and the decimals shown for an amplitude unit.

#include "platform/String.h"
#include "units/Units.h"

// True when text equals the name of 64, 65, 66 or 67 in the user's language;
// the unit is then stored (the last match wins). False and the unit
// untouched otherwise.
bool GetFreqUnitForStr(const CString& text, int* unit);
// As GetFreqUnitForStr over the amplitude units 42, 45, 43, 44, 46, 58, 60,
// 59, 47, 49, 48, 50, 51, 52, 53, 54, 56 and 74, in this order.
bool GetAmpUnitForStr(const CString& text, int* unit);

// English name of a unit; empty for any other value (also for 41, dB).
CString sGetFreqUnitEnu(int unit);
CString sGetAmpUnitEnu(int unit);

// Unit of an English name, case-insensitive: "HZ", "KHZ", "GHZ"; any other
// text (also "MHZ") gives MHz.
FREQUNITS eGetFreqUnitEnu(const CString& text);
// As above over the amplitude names ("DB" gives dB); any other text, the
// empty one too, gives dBuV/m.
AMPUNITS eGetAmpUnitEnu(const CString& text);

// Decimals to show: 3 for the linear units (V to pW, mA, uA), else 1.
int nGetAmpPrecision(int unit);
