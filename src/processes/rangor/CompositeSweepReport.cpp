// The sweep process's part of the test report: its settings and those of its
// default band, as rich text.

#include "processes/rangor/CompositeSweepProcess.h"

#include "lexicon/Lexicon.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"

using namespace report_lines;

namespace
{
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
constexpr unsigned int IDS_RBW = 844;
constexpr unsigned int IDS_VBW = 845;
constexpr unsigned int IDS_REF_LEVEL = 1537;
constexpr unsigned int IDS_ATTENUATION = 1089;
constexpr unsigned int IDS_SWEEP_TIME = 842;
constexpr unsigned int IDS_SEGMENT_SIZE = 1091;
constexpr unsigned int IDS_INPUT = 1092;

} // namespace

CString CCompositeSweepProcess::sGetReport(int level) const
{
    const CReceiverState state(GetDefaultBand().GetReceiverState(0));
    CRichText text;
    PutLine(text, IDS_TRACE_NAME, m_strOutputTrace);
    PutLine(text, IDS_USE_CISPR, sYesNo(m_bUseCISPRSettings));
    text.PutIndentation(fIndent(level));
    PutLine(text, IDS_INTERPOLATION, LexLoadString(m_nSweepStyle));
    PutLine(text, IDS_DETECTOR, LexLoadString(m_nDetector));
    PutLine(text, IDS_SEGMENT_OVERLAP, CString::Formatted("%f", m_dSegmentOverlapPercent));
    if (state.bGetUseDwellTime() != 0.0f)
        PutLine(text, IDS_DWELL_FOR, sValueUnit(state.fGetDwellTime(), IDS_SECONDS));
    else
        PutLine(text, IDS_NUMBER_OF_SWEEPS, CString::Formatted("%d", int{m_wNumSweeps}));
    PutLine(text, IDS_RECEIVER_PREAMP, sYesNo(m_bUseReceiverPreamp));
    PutLine(text, IDS_VIDEO_AVERAGE, sYesNo(state.nGetNumVideoAvgs() != 0));
    text.PutReturn(1);
    text.AppendTextRTF(sReportSubTrees(level + 1));
    return text.GetTextRTF();
}

CString CCompositeSweepProcess::sReportSubTrees(int level) const
{
    return sReportBand(GetDefaultBand(), level);
}

CString CCompositeSweepProcess::sReportBand(const CBand& band, int level)
{
    const CReceiverState state(band.GetReceiverState(0));
    CRichText text;
    text.SetSelBold(true);
    if (!band.sGetName().IsEmpty())
    {
        text.PutIndentation(fIndent(level));
        text.AppendText(band.sGetName());
        text.PutReturn(1);
    }
    else
        text.PutIndentation(fIndent(level - 1));
    text.SetSelBold(false);

    const auto ampUnit = static_cast<AMPUNITS>(eGetAppAmpUnit());
    PutLine(text, IDS_SIGNAL_PATH, band.sGetPath());
    PutLine(text, IDS_START_FREQUENCY, sFrequency(band.dGetStartFreq()));
    PutLine(text, IDS_STOP_FREQUENCY, sFrequency(band.dGetStopFreq()));
    PutLine(text, IDS_RBW, sAutoOr(state.bGetAutoRBW(), sKilohertz(state.fGetRBW())));
    PutLine(text, IDS_VBW, sAutoOr(state.bGetAutoVBW(), sKilohertz(state.fGetVBW())));
    PutLine(text, IDS_REF_LEVEL,
            sAutoOr(state.bGetAutoRefLevel(),
                    sValueUnit(UnitsConvertAmp(state.fGetRefLevel(), AMP_DBM, ampUnit), ampUnit)));
    PutLine(text, IDS_ATTENUATION,
            sAutoOr(state.bGetAutoAttenuation(), sValueUnit(state.fGetAttenuation(), IDS_DB)));
    PutLine(text, IDS_SWEEP_TIME,
            sAutoOr(state.bGetAutoSweepTime(), sValueUnit(state.fGetSweepTime(), IDS_SECONDS)));
    PutLine(text, IDS_SEGMENT_SIZE,
            sAutoOr(band.bGetAutoSegmentSize(), sKilohertz(band.dGetSegmentSize())));
    PutLine(text, IDS_INPUT, state.sGetInput());
    return text.GetTextRTF();
}
