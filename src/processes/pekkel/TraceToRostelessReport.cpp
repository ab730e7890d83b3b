// The add-peaks-to-list process's report text: one line a setting (label,
// ": ", value), indented half an inch a nesting level, then the searched
// trace names one level deeper.

#include "lexicon/Lexicon.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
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
constexpr unsigned int IDS_START_FREQUENCY = 1530;
constexpr unsigned int IDS_STOP_FREQUENCY = 1531;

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
    text.PutIndentation(report_lines::fIndent(level));
    const int decimals = nGetAmpPrecision(AMP_DB);
    report_lines::PutLine(text, IDS_PEAK_EXCURSION,
                          CString::Formatted("%.*f ", decimals, m_dPeakExcursion) +
                              LexLoadString(IDS_UNIT_DB));
    report_lines::PutLine(text, IDS_LIMIT_LINE, m_strLimitLine);
    report_lines::PutLine(text, IDS_USE_MARGIN, report_lines::sYesNo(m_bUseMargin));
    if (m_dStartFreq != NOFREQ && m_dStopFreq != NOFREQ)
    {
        report_lines::PutLine(text, IDS_START_FREQUENCY, sFrequency(m_dStartFreq));
        report_lines::PutLine(text, IDS_STOP_FREQUENCY, sFrequency(m_dStopFreq));
    }
    report_lines::PutLine(text, IDS_SELECTED_TRACE_NAMES, CString());
    text.AppendTextRTF(sReportSelectedTraceNames(level + 1));
    return text.GetTextRTF();
}

CString CTraceToRosteless::sReportSelectedTraceNames(int level) const
{
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));
    for (const CString& name : m_TraceNames)
    {
        text.AppendText(name);
        text.PutReturn();
    }
    return text.GetTextRTF();
}
