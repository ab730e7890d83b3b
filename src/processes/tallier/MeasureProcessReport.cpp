// The signal measurement process's part of the test report: its settings,
// then its bands (or its default band) with the settings of their
// detectors, as rich text.

#include "processes/tallier/MeasureProcess.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "platform/RuntimeClass.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"

namespace
{
// Each of these numbers is a string key. It is passed to LexLoadString or report_lines::PutLine,
// which loads the label text for a report line.
constexpr unsigned int IDS_DB = 41;
constexpr unsigned int IDS_SECONDS = 73;
constexpr unsigned int IDS_MEASURE_FROM_LIST = 1306;
constexpr unsigned int IDS_TO = 1309;
constexpr unsigned int IDS_FREQUENCY_SEARCH = 843;
constexpr unsigned int IDS_TUNE_AND_LISTEN = 832;
constexpr unsigned int IDS_INPUT = 1092;
constexpr unsigned int IDS_PROMPT_BEFORE_MEASURE = 833;
constexpr unsigned int IDS_MESSAGE = 895;
constexpr unsigned int IDS_UPDATE_SIGNALS = 834;
constexpr unsigned int IDS_SIGNAL_PATH = 368;
constexpr unsigned int IDS_RECEIVER_PREAMP = 994;
constexpr unsigned int IDS_AUTORANGE_SWEEP_TIME = 855;
constexpr unsigned int IDS_UNSPECIFIED = 933;
constexpr unsigned int IDS_START_FREQUENCY = 1530;
constexpr unsigned int IDS_STOP_FREQUENCY = 1531;
constexpr unsigned int IDS_DETECTOR = 1203;
constexpr unsigned int IDS_SETTINGS = 417;
constexpr unsigned int IDS_DWELL_TIME = 565;
constexpr unsigned int IDS_ATTENUATION = 1089;

// Each step below is a small document of its own at the level's indent.

CString sReportUsePreAmp(const CBand& band, int level)
{
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));
    // One line that says yes or no, depending on whether the band uses the receiver preamp.
    report_lines::PutLine(text, IDS_RECEIVER_PREAMP, report_lines::sYesNo(band.bGetUsePreamp()));
    return text.GetTextRTF();
}

CString sReportAutoRangeSweepTime(const CBand& band, int level)
{
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));
    const float time = band.fGetAutoRangeSweepTime();
    // A sweep time equal to NOTIME, compared as a float, is printed as the unspecified text
    // instead of a number of seconds.
    report_lines::PutLine(text, IDS_AUTORANGE_SWEEP_TIME,
                          time == static_cast<float>(NOTIME)
                              ? LexLoadString(IDS_UNSPECIFIED)
                              : report_lines::sValueUnit(time, IDS_SECONDS));
    return text.GetTextRTF();
}

CString sReportBandState(const CReceiverState& state, int level)
{
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));
    report_lines::PutLine(text, IDS_DWELL_TIME,
                          report_lines::sValueUnit(state.fGetDwellTime(), IDS_SECONDS));
    report_lines::PutBandwidths(text, state);
    report_lines::PutLine(
        text, IDS_ATTENUATION,
        report_lines::sAutoOr(state.bGetAutoAttenuation(),
                              report_lines::sValueUnit(state.fGetAttenuation(), IDS_DB)));
    // The two returns leave a blank line after this block of settings, before the next detector's
    // heading or whatever follows.
    text.PutReturn(2);
    return text.GetTextRTF();
}

// The settings of each enabled detector of the band's three receiver states.
CString sReportDetector(const CBand& band, int level)
{
    CRichText text;
    // A band has receiver states 0 to 2. The indentation is written on every pass, before the
    // check that may skip the state.
    for (unsigned int index = 0; index < 3; ++index)
    {
        text.PutIndentation(report_lines::fIndent(level));
        const CReceiverState& state = band.GetReceiverState(index);
        const DETECTOR detector = state.eGetDetector();
        // Only peak, quasi-peak and average detectors are listed. A state that is disabled, or
        // uses any other detector, adds no heading and no settings.
        if (!band.bGetReceiverStateEnabled(index) ||
            (detector != DETECTOR_PEAK && detector != DETECTOR_QUASI_PEAK &&
             detector != DETECTOR_AVERAGE))
            continue;
        // The detector's enum value is itself used as the string key for its name. The heading
        // reads "<detector> <Detector> <Settings>" with spaces between the parts.
        text.AppendText(LexLoadString(detector) + " " + LexLoadString(IDS_DETECTOR) + " " +
                        LexLoadString(IDS_SETTINGS));
        text.PutReturn(1);
        // The state's dwell time, bandwidths and attenuation sit one level deeper than their
        // heading.
        text.AppendTextRTF(sReportBandState(state, level + 1));
    }
    return text.GetTextRTF();
}

CString sReportAutoBand(const CBand& band, int level)
{
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));
    report_lines::PutLine(text, IDS_START_FREQUENCY,
                          report_lines::sFrequency(band.dGetStartFreq()));
    report_lines::PutLine(text, IDS_STOP_FREQUENCY, report_lines::sFrequency(band.dGetStopFreq()));
    report_lines::PutLine(text, IDS_SIGNAL_PATH, band.sGetPath());
    // The detector blocks follow the frequency and path lines at the same level.
    text.AppendTextRTF(sReportDetector(band, level));
    return text.GetTextRTF();
}

// A bus command or prompt step nested in the process (known by class, as
// this library does not link theirs).
bool bIsNestedStep(CTreeNode* node)
{
    // The classes are looked up by name at run time. A name with no registered class gives null
    // and matches nothing, so a node is nested only if one of the two classes is found and it is
    // of that kind.
    for (const char* name : {"CCommandProcess", "CPromptProcess"})
    {
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        if (cls && node->IsKindOf(cls))
            return true;
    }
    return false;
}

void PutBoldLine(CRichText& text, const CString& line)
{
    // Bold is turned on only for this line and turned off before the return, so the text after it
    // is plain.
    text.SetSelBold(true);
    text.AppendText(line);
    text.SetSelBold(false);
    text.PutReturn(1);
}
} // namespace

CString CMeasureProcess::sGetReport(int level) const
{
    // The frequency search and input lines come from the default band's first receiver state,
    // whichever band is measured later.
    const CBand& defaultBand = GetDefaultBand();
    const CReceiverState& state = defaultBand.GetReceiverState(0);
    CRichText text;
    text.PutIndentation(report_lines::fIndent(level));

    // The selection mode's enum value is its string key. For SELECT_FROM_RANGE the range is
    // appended, so start 30 and stop 1000 give "<mode>30.000<to>1000.000", with no spaces added.
    CString selection = LexLoadString(m_nSignalSelection);
    if (m_nSignalSelection == SELECT_FROM_RANGE)
        selection += CString::Formatted("%.3f", m_selectionRange.dGetStartFreq()) +
                     LexLoadString(IDS_TO) +
                     CString::Formatted("%.3f", m_selectionRange.dGetStopFreq());
    report_lines::PutLine(text, IDS_MEASURE_FROM_LIST, selection);
    report_lines::PutLine(text, IDS_FREQUENCY_SEARCH, report_lines::sYesNo(state.bGetFreqSearch()));
    report_lines::PutLine(text, IDS_TUNE_AND_LISTEN, report_lines::sYesNo(m_bTuneListen));
    CString input = state.sGetInput();
    // TrimLeft works on the local copy. An input that is empty or only blanks writes no Input line
    // at all.
    if (!input.TrimLeft().IsEmpty())
        report_lines::PutLine(text, IDS_INPUT, input);
    report_lines::PutLine(text, IDS_PROMPT_BEFORE_MEASURE,
                          report_lines::sYesNo(m_bPromptBeforeMeasure));
    // The message line appears only when prompting is on and the message is not empty.
    if (m_bPromptBeforeMeasure && !m_strPromptMessage.IsEmpty())
        report_lines::PutLine(text, IDS_MESSAGE, m_strPromptMessage);
    report_lines::PutLine(text, IDS_UPDATE_SIGNALS, LexLoadString(m_nUpdate));
    CString path = defaultBand.sGetPath();
    // A blank band path falls back to the session's active path. With no session, the path line is
    // written with an empty value.
    if (path.TrimLeft().IsEmpty())
    {
        CSession* current = ::pGetSession();
        path = current ? current->sGetActivePath() : CString();
    }
    report_lines::PutLine(text, IDS_SIGNAL_PATH, path);
    text.PutReturn(1);
    // Band headings and nested steps are indented one level below the process settings.
    text.PutIndentation(report_lines::fIndent(level + 1));

    // A run in a sequence measures the band sub-nodes, an interactive run
    // or a process without bands the default band.
    bool metBand = false;
    // An interactive process never walks its sub-nodes, so its bands and nested steps are not
    // reported.
    if (!bGetInteractive())
    {
        auto* self = const_cast<CMeasureProcess*>(this); // the sub-node walk is not const
        NODEPOS pos;
        // pos carries the walk from one call to the next. Bands and steps appear in sub-node
        // order, and any other kind of node is passed over.
        for (CTreeNode* node = self->pGetFirstSubNode(pos); node; node = self->pGetNextSubNode(pos))
        {
            if (const auto* band = dynamic_cast<const CBand*>(node))
            {
                metBand = true;
                PutBoldLine(text, band->sGetName());
                text.AppendTextRTF(sReportUsePreAmp(*band, level + 1));
                text.AppendTextRTF(sReportAutoRangeSweepTime(*band, level + 1));
                text.AppendTextRTF(sReportAutoBand(*band, level + 1));
                text.PutReturn(1);
            }
            else if (bIsNestedStep(node))
            {
                PutBoldLine(text, node->sGetName());
                // The nested step writes its own report, one level deeper, under its bold name.
                text.AppendTextRTF(node->sGetReport(level + 1));
                text.PutReturn(1);
            }
        }
    }
    // The default band is reported for an interactive run, or when the walk met no band. Nested
    // steps alone do not count as bands.
    if (bGetInteractive() || !metBand)
    {
        // The report reads from a local CBand built from the default band.
        const CBand band(defaultBand);
        text.PutIndentation(report_lines::fIndent(level));
        text.AppendTextRTF(sReportUsePreAmp(band, level));
        text.AppendTextRTF(sReportAutoRangeSweepTime(band, level));
        // Unlike a sub-node band, the default band lists no start frequency, stop frequency or
        // path. Only its preamp, sweep time and detector settings are given.
        text.AppendTextRTF(sReportDetector(band, level));
        text.PutReturn(1);
    }
    // The text ends at the process's own indentation level.
    text.PutIndentation(report_lines::fIndent(level));
    return text.GetTextRTF();
}
