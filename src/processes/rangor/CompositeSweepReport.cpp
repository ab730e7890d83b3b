// The sweep process's part of the test report: its settings and those of its
// default band, as rich text.

#include "processes/rangor/CompositeSweepProcess.h"

#include "lexicon/Lexicon.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"

namespace
{
// Numbers of lexicon texts, used as line labels, or as units passed to sValueUnit.
constexpr unsigned int IDS_SECONDS = 73;
constexpr unsigned int IDS_DB = 41;
constexpr unsigned int IDS_TRACE_NAME = 423;
constexpr unsigned int IDS_USE_CISPR = 993;
constexpr unsigned int IDS_INTERPOLATION = 1534;
constexpr unsigned int IDS_DETECTOR = 1203;
constexpr unsigned int IDS_SEGMENT_OVERLAP = 857;
constexpr unsigned int IDS_DWELL_FOR = 1201;
constexpr unsigned int IDS_NUMBER_OF_SWEEPS = 995;
constexpr unsigned int IDS_RECEIVER_PREAMP = 994;
constexpr unsigned int IDS_VIDEO_AVERAGE = 1517;
constexpr unsigned int IDS_SIGNAL_PATH = 368;
constexpr unsigned int IDS_START_FREQUENCY = 1530;
constexpr unsigned int IDS_STOP_FREQUENCY = 1531;
constexpr unsigned int IDS_REF_LEVEL = 1537;
constexpr unsigned int IDS_ATTENUATION = 1089;
constexpr unsigned int IDS_SWEEP_TIME = 842;
constexpr unsigned int IDS_SEGMENT_SIZE = 1091;
constexpr unsigned int IDS_INPUT = 1092;

} // namespace

// Builds the process's own settings as rich text, then appends the default band's report one level
// deeper and returns the whole as RTF.
CString CCompositeSweepProcess::sGetReport(int level) const
{
    // Dwell, dwell time and video averaging are read from receiver state 0 of the default band,
    // not from the process's own members.
    const CReceiverState state(GetDefaultBand().GetReceiverState(0));
    CRichText text;
    report_lines::PutLine(text, IDS_TRACE_NAME, m_strOutputTrace);
    report_lines::PutLine(text, IDS_USE_CISPR, report_lines::sYesNo(m_bUseCISPRSettings));
    // Only the lines after the trace name and the CISPR line come after this indentation for the
    // given level.
    text.PutIndentation(report_lines::fIndent(level));
    // The stored sweep style and detector values are used directly as text numbers to look up.
    report_lines::PutLine(text, IDS_INTERPOLATION, LexLoadString(m_nSweepStyle));
    report_lines::PutLine(text, IDS_DETECTOR, LexLoadString(m_nDetector));
    // "%f" prints six decimals, so an overlap of 10 reads as 10.000000.
    report_lines::PutLine(text, IDS_SEGMENT_OVERLAP,
                          CString::Formatted("%f", m_dSegmentOverlapPercent));
    // Only one of the two lines appears: the dwell time when the band's state uses a dwell,
    // otherwise the process's number of sweeps.
    if (state.bGetUseDwellTime() != 0.0f)
        report_lines::PutLine(text, IDS_DWELL_FOR,
                              report_lines::sValueUnit(state.fGetDwellTime(), IDS_SECONDS));
    else
        report_lines::PutLine(text, IDS_NUMBER_OF_SWEEPS,
                              CString::Formatted("%d", int{m_wNumSweeps}));
    report_lines::PutLine(text, IDS_RECEIVER_PREAMP, report_lines::sYesNo(m_bUseReceiverPreamp));
    // Video averaging reads yes for any nonzero number of averages.
    report_lines::PutLine(text, IDS_VIDEO_AVERAGE,
                          report_lines::sYesNo(state.nGetNumVideoAvgs() != 0));
    // The band's report starts on a new line, at level + 1.
    text.PutReturn(1);
    text.AppendTextRTF(sReportSubTrees(level + 1));
    return text.GetTextRTF();
}

// Reports only the default band.
CString CCompositeSweepProcess::sReportSubTrees(int level) const
{
    return sReportBand(GetDefaultBand(), level);
}

// Writes the band's name as a bold heading, then its signal path, edges, bandwidths, levels, sweep
// time, segment size and input, all taken from the band and its receiver state 0.
CString CCompositeSweepProcess::sReportBand(const CBand& band, int level)
{
    const CReceiverState state(band.GetReceiverState(0));
    CRichText text;
    // Bold covers the name alone; it is switched off again before the settings lines.
    text.SetSelBold(true);
    // An unnamed band gets no heading line, and its lines are indented at level - 1 instead of
    // level.
    if (!band.sGetName().IsEmpty())
    {
        text.PutIndentation(report_lines::fIndent(level));
        text.AppendText(band.sGetName());
        text.PutReturn(1);
    }
    else
        text.PutIndentation(report_lines::fIndent(level - 1));
    text.SetSelBold(false);

    // The reference level is shown in the application's amplitude unit, read once here.
    const auto ampUnit = static_cast<AMPUNITS>(eGetAppAmpUnit());
    report_lines::PutLine(text, IDS_SIGNAL_PATH, band.sGetPath());
    report_lines::PutLine(text, IDS_START_FREQUENCY,
                          report_lines::sFrequency(band.dGetStartFreq()));
    report_lines::PutLine(text, IDS_STOP_FREQUENCY, report_lines::sFrequency(band.dGetStopFreq()));
    report_lines::PutBandwidths(text, state);
    // The stored reference level is taken as dBm and converted; the auto flag and the converted
    // value are both passed to sAutoOr.
    report_lines::PutLine(
        text, IDS_REF_LEVEL,
        report_lines::sAutoOr(
            state.bGetAutoRefLevel(),
            report_lines::sValueUnit(UnitsConvertAmp(state.fGetRefLevel(), AMP_DBM, ampUnit),
                                     ampUnit)));
    report_lines::PutLine(
        text, IDS_ATTENUATION,
        report_lines::sAutoOr(state.bGetAutoAttenuation(),
                              report_lines::sValueUnit(state.fGetAttenuation(), IDS_DB)));
    report_lines::PutLine(
        text, IDS_SWEEP_TIME,
        report_lines::sAutoOr(state.bGetAutoSweepTime(),
                              report_lines::sValueUnit(state.fGetSweepTime(), IDS_SECONDS)));
    // The segment size goes through sKilohertz, and its line also depends on the band's own auto
    // flag rather than the receiver state's.
    report_lines::PutLine(text, IDS_SEGMENT_SIZE,
                          report_lines::sAutoOr(band.bGetAutoSegmentSize(),
                                                report_lines::sKilohertz(band.dGetSegmentSize())));
    // The input comes from receiver state 0.
    report_lines::PutLine(text, IDS_INPUT, state.sGetInput());
    return text.GetTextRTF();
}
