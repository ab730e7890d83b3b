// The add-peaks-to-list process's report text: one line a setting (label,
// ": ", value), indented half an inch a nesting level, then the searched
// trace names one level deeper.

#include "lexicon/Lexicon.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "richtext/RichText.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UnitNames.h"
#include "units/Units.h"

namespace
{
constexpr unsigned int IDS_UNIT_DB = 41;
constexpr unsigned int IDS_LIMIT_LINE = 360;
constexpr unsigned int IDS_USE_MARGIN = 454;
constexpr unsigned int IDS_PEAK_EXCURSION = 483;
constexpr unsigned int IDS_SELECTED_TRACE_NAMES = 484;
constexpr unsigned int IDS_YES = 1480;
constexpr unsigned int IDS_NO = 1481;
constexpr unsigned int IDS_START_FREQUENCY = 1530;
constexpr unsigned int IDS_STOP_FREQUENCY = 1531;

float fIndent(int level)
{
    return static_cast<float>(level) / 2.0f;
}

void PutLine(CRichText& text, unsigned int labelId, const CString& value)
{
    text.AppendText(LexLoadString(labelId) + ": " + value);
    text.PutReturn();
}

// A frequency in hertz in the application's unit, three decimals and the
// unit's name.
CString sFrequency(double hz)
{
    const auto unit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    return CString::Formatted("%.3f %s", UnitsConvertFreq(hz, FREQ_HZ, unit),
                              LexLoadString(unit).c_str());
}
} // namespace

CString CTraceToRosteless::sGetReport(int level) const
{
    CRichText text;
    text.PutIndentation(fIndent(level));
    const int decimals = nGetAmpPrecision(AMP_DB);
    PutLine(text, IDS_PEAK_EXCURSION,
            CString::Formatted("%.*f ", decimals, m_dPeakExcursion) + LexLoadString(IDS_UNIT_DB));
    PutLine(text, IDS_LIMIT_LINE, m_strLimitLine);
    PutLine(text, IDS_USE_MARGIN, LexLoadString(m_bUseMargin ? IDS_YES : IDS_NO));
    if (m_dStartFreq != NOFREQ && m_dStopFreq != NOFREQ)
    {
        PutLine(text, IDS_START_FREQUENCY, sFrequency(m_dStartFreq));
        PutLine(text, IDS_STOP_FREQUENCY, sFrequency(m_dStopFreq));
    }
    PutLine(text, IDS_SELECTED_TRACE_NAMES, CString());
    text.AppendTextRTF(sReportSelectedTraceNames(level + 1));
    return text.GetTextRTF();
}

CString CTraceToRosteless::sReportSelectedTraceNames(int level) const
{
    CRichText text;
    text.PutIndentation(fIndent(level));
    for (const CString& name : m_TraceNames)
    {
        text.AppendText(name);
        text.PutReturn();
    }
    return text.GetTextRTF();
}
