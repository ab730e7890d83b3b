// The sweep process's band execution: claiming the receiver, the checks
// before a band, the receiver set-up, the sweep of each segment into the
// output trace, the progress text and the redraw requests.

#include "devices/EMIReceiver.h"
#include "devices/ReceiverHold.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/BandReceiver.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rangor/RangorTexts.h"
#include "processes/rangor/RemainingTime.h"
#include "processes/rangor/SweepLimits.h"
#include "processes/rangor/TestLookups.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/Units.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace
{
constexpr unsigned int IDS_OUTPUT_TRACE_EMPTY = 3543;
constexpr unsigned int IDS_SWEEPING_REMAINING = 4845;
constexpr unsigned int IDS_WRONG_MODEL = 4897;
constexpr unsigned int IDS_SWEEPING = 4902;

// A remaining time above this many seconds is shown in the progress text.
constexpr double LONG_RUN_SECONDS = 60.0;

// The input-coupling warning is shown at most once while the library is loaded.
std::atomic<bool> s_bCouplingWarningPending{true};

CMessageTarget* pMainWnd()
{
    IApplication* app = pGetApp();
    return app ? app->pGetMainWnd() : nullptr;
}

void PostToMainWnd(UINT message, LPARAM lParam)
{
    if (CMessageTarget* mainWnd = pMainWnd())
        mainWnd->PostMessage(message, 0, lParam);
}

// A frequency in Hz as the application shows it: "%.3f <unit>".
CString sShownFreq(double hz)
{
    const auto unit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    return CString::Formatted("%.3f %s", UnitsConvertFreq(hz, FREQ_HZ, unit), LexLoadString(unit));
}
} // namespace

bool CCompositeSweepProcess::bGetResources()
{
    auto* band = dynamic_cast<CBand*>(pGetCurrentNode());
    if (!band)
        return true;
    // A claim within a band (after a pause) meets a receiver connected anew:
    // it is given the band's starting state to restore.
    m_pReceiver =
        band_receiver::pClaim(*this, *band, MB_ICONINFORMATION,
                              m_bBandInProgress ? &m_stateBeforeBand : nullptr, m_pReceiverHold);
    return m_pReceiver != nullptr;
}

void CCompositeSweepProcess::ReleaseResources()
{
    band_receiver::GiveBack(m_pReceiverHold, m_pReceiver);
}

void CCompositeSweepProcess::Restore()
{
    if (m_pReceiver)
        m_pReceiver->RestoreState();
}

void CCompositeSweepProcess::PostProcessing()
{
    if (m_context.m_pOutputTrace && m_pSweptBand &&
        m_pSweptBand->GetSegmentIndices().size() >= REDRAW_EVERY_SEGMENT_BELOW)
        PostShowTrace();
}

void CCompositeSweepProcess::PostShowTrace()
{
    PostToMainWnd(WM_SHOW_TRACE, reinterpret_cast<LPARAM>(m_context.m_pOutputTrace));
}

CSignalPath* CCompositeSweepProcess::pCheckBand(const CBand& band)
{
    if (!(band.dGetStopFreq() > band.dGetStartFreq()))
    {
        WarningMessage(rangor_texts::IDS_START_NOT_BELOW_STOP);
        throw CUserException();
    }
    if (m_strOutputTrace.IsEmpty())
    {
        WarningMessage(IDS_OUTPUT_TRACE_EMPTY);
        throw CUserException();
    }
    CSignalPath* path = test_lookups::pFindPath(pGetSession(), band.sGetPath());
    if (!path)
    {
        ErrorMessage(rangor_texts::IDS_PATH_NOT_FOUND);
        throw CUserException();
    }
    if (!m_pReceiver)
        throw CUserException();
    if (!m_pReceiver->bVerifyHardwareModel())
    {
        const CString model = m_pReceiver->GetModel();
        WarningMessage(IDS_WRONG_MODEL, nullptr, model.c_str());
        throw CUserException();
    }
    const double low = dCheckBandEdges(band, m_pReceiver);
    band_receiver::WarnOfInputCoupling(
        s_bCouplingWarningPending, m_pReceiver->GetModel(),
        [&band] { return band.dGetStartFreq(); }, low);
    return path;
}

double CCompositeSweepProcess::dCheckBandEdges(const CBand& band, CEMIReceiver* receiver)
{
    // The band's edges are what is swept (its states' own edges are set per
    // segment), so they are what must lie within the input's range.
    double low = NOFREQ;
    if (!sweep_limits::bCheckRange(band.dGetStartFreq(), band.dGetStopFreq(), receiver,
                                   band.GetReceiverState(0).sGetInput(), nullptr, &low))
        throw CUserException();
    return low;
}

void CCompositeSweepProcess::PrepareReceiver(const CBand& band, CSignalPath* path)
{
    m_context.m_pPath = path;
    m_context.m_pReceiver = m_pReceiver;
    __MIDL_IEMIReceiver_0003 capabilities;
    capabilities.sInputs = CString();
    m_pReceiver->GetCapabilities(&capabilities);
    m_context.Allocate(band.GetReceiverState(0).nGetNumTracePoints());

    m_pReceiver->SaveState();
    m_pReceiver->GetState(m_context.m_state);
    m_stateBeforeBand = m_context.m_state;
    m_bBandInProgress = true;
    // A stop during the set-up ends the run here, before any segment.
    if (!m_pReceiver->Setup())
        CheckEvents(false, true);
    m_context.m_state.SetContinuousSweep(false);
    m_pReceiver->SetState(m_context.m_state, 0);
    m_pReceiver->SetDemod(DEMOD_OFF, 0.5f);
}

CCompositeTrace* CCompositeSweepProcess::pGetOutputTrace()
{
    CSession* session = pGetSession();
    CCompositeTrace* trace = session->pGetCompositeTrace(m_strOutputTrace);
    if (!trace)
    {
        auto made =
            std::make_unique<CCompositeTrace>(m_strOutputTrace, 0, TRACETYPE_MEASURED, 0.0, 0.0);
        trace = session->Insert(made.get());
        if (trace == made.get())
            made.release(); // the test owns it now
    }
    trace->SetColor(m_dwTraceColor);
    return trace;
}

bool CCompositeSweepProcess::bRedrawAfter(const CBand& band, size_t position) const
{
    const size_t count = const_cast<CBand&>(band).GetSegmentIndices().size();
    return position == 0 || position + 1 == count || count < REDRAW_EVERY_SEGMENT_BELOW ||
           m_nSegmentNumber % REDRAW_EVERY_NTH_SEGMENT == 0;
}

void CCompositeSweepProcess::MeasureBand(CBand* band)
{
    m_pSweptBand = band;
    CSignalPath* path = pCheckBand(*band);
    PrepareReceiver(*band, path);
    m_context.m_pOutputTrace = pGetOutputTrace();
    PostToMainWnd(WM_INIT_TEST_BUTTONS, 0);

    const std::vector<int>& indices = band->GetSegmentIndices();
    for (size_t position = 0; position < indices.size(); ++position)
    {
        {
            CWaitCursor wait;
            const size_t index = static_cast<size_t>(indices[position]);
            ++m_nSegmentNumber;
            SendProgressStatus(m_segments.at(index), m_nSegmentNumber);
            // A segment whose sweep a stop ended is not redrawn: the stop's
            // own redraw follows.
            if (SweepSegment(index, position == 0) && bRedrawAfter(*band, position))
                PostShowTrace();
        }
        CheckEvents(true, true);
    }
    m_bBandInProgress = false;
    m_pReceiver->SetState(m_context.m_state, 1);
    m_pReceiver->RestoreState();
    m_context.Free();
}

void CCompositeSweepProcess::SendProgressStatus(const CBand& segment, unsigned int segmentNumber)
{
    const bool withTime = m_context.m_dEstimatedTime > LONG_RUN_SECONDS;
    CString text = LexLoadString(withTime ? IDS_SWEEPING_REMAINING : IDS_SWEEPING);
    text.Replace("%1", sShownFreq(segment.dGetStartFreq()));
    text.Replace("%2", sShownFreq(segment.dGetStopFreq()));
    if (withTime)
    {
        if (segmentNumber > 1)
        {
            m_dEstimatedTime -= dGetSegmentExecutionTime(segment.GetReceiverState(0));
            if (m_dEstimatedTime < 0.0)
                m_dEstimatedTime = 0.0;
        }
        const RemainingTime remaining = SplitRemainingTime(m_dEstimatedTime);
        text.Replace("%3", CString::Formatted("%lld", remaining.nHours));
        text.Replace("%4", CString::Formatted("%d", remaining.nMinutes));
        text.Replace("%5", CString::Formatted("%.2lf", remaining.dSeconds));
    }
    const double progress =
        m_segments.empty() ? 0.0 : 100.0 / static_cast<double>(m_segments.size()) * segmentNumber;
    ShowStatus(&text, progress, CTestStatus::PROGRESS);
}

bool CCompositeSweepProcess::SweepSegment(size_t index, bool firstOfBand)
{
    const CBand& segment = m_segments.at(index);
    CReceiverState& state = m_context.m_state;
    state = segment.GetReceiverState(0);
    state.SetStartFreq(segment.dGetStartFreq());
    state.SetStopFreq(segment.dGetStopFreq());
    state.SetDetector(eGetDetector());
    state.SetNumSweeps(m_wNumSweeps);
    state.SetSweepStyle(eGetSweepStyle());
    // The segment's data are stored only when nobody but this set-up changed
    // the receiver's settings between the mark, taken before it, and the
    // data.
    const band_receiver::SettingsMark settings =
        band_receiver::MarkSettings(*m_pReceiver, m_pReceiverHold.get());
    m_pReceiver->SetState(state, 1);

    std::optional<std::pair<double, double>> cleared;
    if (m_nTraceCreateStatus == 0)
    {
        // What the segment before swept of the overlap is kept.
        double from = segment.dGetStartFreq();
        if (!firstOfBand && index > 0 && from < m_segments[index - 1].dGetStopFreq())
            from = m_segments[index - 1].dGetStopFreq();
        cleared.emplace(from, segment.dGetStopFreq());
    }
    if (state.nGetNumVideoAvgs() > 0)
    {
        state.SetUseDwellTime(false);
        state.SetNumSweeps(1);
    }
    // The segment's sweeps are gathered apart and take the place of its old
    // points only once the segment has been swept whole: a stop during its
    // sweeps leaves the output trace as it was before the segment.
    CCompositeTrace swept;
    if (!bSweepSegment(swept))
        return false;
    band_receiver::CheckSettingsKept(*m_pReceiver, settings);
    m_context.m_pOutputTrace->MergeSegment(swept, cleared);
    // The output trace is the test's data, also when it was there before
    // the run: the test is modified, so a Save writes it and closing asks.
    m_context.m_pOutputTrace->SetDirty(true, false);
    return true;
}

bool CCompositeSweepProcess::bSweepSegment(CCompositeTrace& swept)
{
    const CReceiverState& state = m_context.m_state;
    // A stop asked for between two sweeps of a long dwell or of many sweeps
    // ends the run there; a pause waits for the segment's end.
    if (state.bGetUseDwellTime() != 0.0f)
    {
        using namespace std::chrono;
        // A stored dwell beyond what a form takes (or not a number) is held
        // to that range, so that it converts to a time.
        const double seconds = std::clamp(static_cast<double>(state.fGetDwellTime()), 0.0,
                                          receiver_state_limits::MAX_TIME_S);
        const auto dwell =
            milliseconds(static_cast<long long>(std::isnan(seconds) ? 0.0 : seconds * 1000.0));
        const auto begin = steady_clock::now();
        for (;;)
        {
            if (!bSweeping(swept))
                return false;
            if (steady_clock::now() - begin >= dwell)
                break;
            CheckEvents(false, true);
        }
        return true;
    }
    for (unsigned int i = 0; i < state.nGetNumSweeps(); ++i)
    {
        if (i > 0)
            CheckEvents(false, true);
        if (!bSweeping(swept))
            return false;
    }
    return true;
}

bool CCompositeSweepProcess::bSweeping(CCompositeTrace& swept)
{
    CWaitCursor wait;
    CReceiverState& state = m_context.m_state;
    // A sweep that a stop ended has no whole trace to read.
    if (!m_pReceiver->Sweep())
        return false;
    unsigned int count = m_context.m_nTracePoints;
    m_pReceiver->GetTrace(m_context.m_pAmplitudes.get(), count);
    for (CTrace* trace : {m_context.m_pTotalCorrection.get(), m_context.m_pDevicesCorrection.get(),
                          m_context.m_pTransducerCorrection.get()})
    {
        trace->SetFreqScale(state.eGetSweepStyle());
        trace->SetStartFreq(state.dGetStartFreq());
        trace->SetStopFreq(state.dGetStopFreq());
    }
    CSession* session = pGetSession();
    m_context.m_pPath->GetCorrectionTraces(
        *m_context.m_pTotalCorrection, *m_context.m_pDevicesCorrection,
        *m_context.m_pTransducerCorrection, session ? session->pGetResources() : nullptr);
    swept.Insert(count, m_context.m_pAmplitudes.get(), *m_context.m_pDevicesCorrection,
                 *m_context.m_pTransducerCorrection, state);
    return true;
}
