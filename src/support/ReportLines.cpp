/*
 * Words the values of settings reports and appends labelled lines to a rich-text document: PutLine
 * writes the label's string-table text, ": ", the value and one paragraph end. A string number the
 * table lacks reads empty.
 */
#include "support/ReportLines.h"

#include "platform/ResourceStrings.h"
#include "richtext/RichText.h"
#include "support/ReceiverState.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

namespace
{
constexpr unsigned int IDS_YES = 1480;
constexpr unsigned int IDS_NO = 1481;
constexpr unsigned int IDS_AUTO = 1090;
constexpr unsigned int IDS_UNSPECIFIED = 933;
constexpr unsigned int IDS_RBW = 844;
constexpr unsigned int IDS_VBW = 845;

// The program's text numbered id; empty when there is none.
CString LineText(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}
} // namespace

namespace report_lines
{
void PutLine(CRichText& text, unsigned int labelId, const CString& value)
{
    text.AppendText(LineText(labelId) + ": " + value);
    text.PutReturn(1);
}

CString sYesNo(bool yes)
{
    return LineText(yes ? IDS_YES : IDS_NO);
}

CString sAutoOr(bool automatic, const CString& value)
{
    return automatic ? LineText(IDS_AUTO) : value;
}

CString sValueUnit(double value, unsigned int unitId)
{
    // "%f" gives six decimals, so 2.5 reads "2.500000", then a blank and the text whose string
    // number is unitId; callers pass the unit value itself as that number.
    return CString::Formatted("%f", value) + " " + LineText(unitId);
}

CString sKilohertz(double hz)
{
    return sValueUnit(UnitsConvertFreq(hz, FREQ_HZ, FREQ_KHZ), FREQ_KHZ);
}

CString sFrequency(double hz)
{
    // Only the exact no-frequency mark reads unspecified; zero is shown as a frequency.
    if (hz == NOFREQ)
        return LineText(IDS_UNSPECIFIED);
    const auto unit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    return sValueUnit(UnitsConvertFreq(hz, FREQ_HZ, unit), unit);
}

float fIndent(int level)
{
    // Level 3 gives 1.5.
    return static_cast<float>(level) / 2.0f;
}

void PutBandwidths(CRichText& text, const CReceiverState& state)
{
    // The kilohertz text is built even when the automatic flag wins and discards it.
    PutLine(text, IDS_RBW, sAutoOr(state.bGetAutoRBW(), sKilohertz(state.fGetRBW())));
    PutLine(text, IDS_VBW, sAutoOr(state.bGetAutoVBW(), sKilohertz(state.fGetVBW())));
}
} // namespace report_lines
