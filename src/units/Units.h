#pragma once
// Unit conversion: frequencies between Hz, kHz, MHz and GHz; amplitudes
// between dBm (the model's unit, a power at 50 ohm) and the display units.
//
// The unit codes are text numbers: the text of a code is the unit's name.
//
// Field and current units: corrections are plain dB added to the receiver's
// level, so a transducer's factor already turns the level at 50 ohm into its
// field or current unit. The logarithmic field and current units therefore
// read the corrected level on the dBuV scale (dBuV/m, dBuA, dBuA/m and dBpT
// all equal dBuV in number); the others follow from them by their decade
// factors (dBA = dBuA - 120, dBG = dBpT - 160, mA and uA from dBuA).
//
// A conversion to the same unit, of a no-value mark or between codes of
// which one is unknown (dB, 41, is a ratio and no level) returns the value
// bit for bit. A linear value that is not positive has no level and gives
// the no-value mark.

enum FREQUNITS
{
    FREQ_HZ = 64,
    FREQ_KHZ = 65,
    FREQ_MHZ = 66,
    FREQ_GHZ = 67
};

enum AMPUNITS
{
    AMP_DB = 41,
    AMP_DBM = 42,
    AMP_DBUV = 43,
    AMP_DBUV_M = 44,
    AMP_DBMV = 45,
    AMP_DBV = 46,
    AMP_V = 47,
    AMP_MV = 48,
    AMP_UV = 49,
    AMP_W = 50,
    AMP_MW = 51,
    AMP_UW = 52,
    AMP_NW = 53,
    AMP_PW = 54,
    AMP_DBPT = 55,
    AMP_MA = 56,
    AMP_DBA = 58,
    AMP_DBUA = 59,
    AMP_DBUA_M = 60,
    AMP_DBG = 61,
    AMP_UA = 74
};

// value (in unit from) expressed in unit to.
float UnitsConvertAmp(float value, AMPUNITS from, AMPUNITS to);
double UnitsConvertFreq(double value, FREQUNITS from, FREQUNITS to);
// The count values converted in place, each as by the single-value form.
void UnitsConvertFreqArray(double* values, unsigned int count, FREQUNITS from, FREQUNITS to);
void UnitsConvertAmpArray(float* values, unsigned int count, AMPUNITS from, AMPUNITS to);
