// The test's requests to the receiver of its active signal path (tune, read
// the marker, read the trace, send a limit line or a path's correction), the
// lookup of its signal paths and the unique naming of receiver traces.

#include "devices/EMIReceiver.h"
#include "devices/ProxyNode.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/ReceiverVisit.h"
#include "devices/SignalPath.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "ordovan/SessionTree.h"
#include "ordovan/Signal.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "support/FreqAmpSegment.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr unsigned int IDS_WRONG_MODEL = 4897;
constexpr unsigned int IDS_COMMUNICATION_FAILURE = 4816; // "Device communication failure: %1"
constexpr unsigned int IDS_RECEIVER_IN_USE = 11008;
constexpr unsigned int IDS_ZERO_SPAN_TRACE = 11012;
constexpr unsigned int IDS_NO_SIGNAL_PATHS = 11016;
constexpr unsigned int IDS_NO_RECEIVER_IN_PATH = 11017;
constexpr unsigned int IDS_PEAK_SUFFIX = 1518;    // "- Peak"
constexpr unsigned int IDS_QP_SUFFIX = 1519;      // "- QP"
constexpr unsigned int IDS_AVERAGE_SUFFIX = 1520; // "- Avg"

// Half the span tuned around a signal when the span is automatic and the
// signal has no frequency uncertainty, Hz.
constexpr double DEFAULT_HALF_SPAN = 5000000.0;

// One request's hold on the receiver: the wait cursor, and the receiver
// held for the test without waiting; both end with the request, the hold
// first, on every way out (exceptions included). When another party holds
// the receiver (its control, or a run's band) nothing is done to it. While
// the test's run is active the request is a visit, which gives way to the
// run; otherwise a request's hold (devices/ReceiverHold.h).
class ReceiverRequest
{
public:
    // With reportBusy, a receiver held by another party is reported (11008).
    ReceiverRequest(CEMIReceiver& receiver, CSession* owner, bool reportBusy) : m_receiver(receiver)
    {
        if (owner->bRunActive())
            m_hold = std::make_unique<CReceiverVisit>(m_receiver);
        else
            m_hold = std::make_unique<CReceiverRequestHold>(m_receiver, owner);
        if (!bHeld() && reportBusy)
        {
            EndWait();
            WarningMessage(IDS_RECEIVER_IN_USE);
        }
    }
    ReceiverRequest(const ReceiverRequest&) = delete;
    ReceiverRequest& operator=(const ReceiverRequest&) = delete;

    bool bHeld() const { return m_hold && m_hold->bHeld(); }
    // Whether the receiver is of its driver's model; with report, says so
    // when it is not (4897), but not of a receiver that could not be
    // connected (told so). A failing receiver call throws.
    bool bModelMatches(bool report)
    {
        if (m_receiver.bVerifyHardwareModel())
            return true;
        if (report && m_receiver.bConnectedHere())
        {
            EndWait();
            const CString model = m_receiver.GetModel();
            WarningMessage(IDS_WRONG_MODEL, nullptr, model.c_str(), model.c_str(), model.c_str());
        }
        return false;
    }
    // Ends the wait cursor (before a message box).
    void EndWait() { m_wait.reset(); }
    // Runs the request's receiver calls while the receiver is held; false
    // when it is not, when the calls say so, and when a call failed.
    template <class Calls> bool bRun(Calls calls)
    {
        if (!bHeld())
            return false;
        try
        {
            return calls();
        }
        catch (int) // a failing receiver call, reported by the receiver
        {
        }
        catch (const std::exception&) // an unconnectable receiver (reported), or out of memory
        {
        }
        return false;
    }

private:
    std::optional<CWaitCursor> m_wait{std::in_place};
    CEMIReceiver& m_receiver;
    // Declared last: it ends first.
    std::unique_ptr<CReceiverHold> m_hold;
};

// Tunes the test's active receiver as one request (a receiver of another
// model is left alone); once tuned, the main window hears that the receiver
// is under local control. reportBusy as for ReceiverRequest.
template <class Tune> void TuneActiveReceiver(CSession& test, bool reportBusy, Tune tune)
{
    CEMIReceiver* receiver = test.pGetActiveReceiver();
    if (!receiver)
        return;
    bool tuned = false;
    {
        ReceiverRequest request(*receiver, &test, reportBusy);
        tuned = request.bRun(
            [&]
            {
                if (!request.bModelMatches(false))
                    return false;
                tune(*receiver);
                return true;
            });
    }
    if (tuned)
        session_tree::SendToMainWindow(WM_RECEIVER_LOCAL);
}

// The path a node of the signal-path folder stands for (a path, or the path
// a link names), or null.
CSignalPath* pAsPath(CTreeNode* node, CMeasurementResources* resources)
{
    if (auto* link = dynamic_cast<CProxyNode*>(node))
        node = link->pGetResourceNode(resources);
    return dynamic_cast<CSignalPath*>(node);
}
} // namespace

CSignalPath* CSession::pGetPath(const CString& name) const
{
    try
    {
        if (!m_pPaths)
            return nullptr;
        return pAsPath(m_pPaths->pGetSubNode(name, 0, 0), m_pResources);
    }
    catch (const std::exception&) // a folder or link that cannot be read has no path
    {
        return nullptr;
    }
}

CSignalPath* CSession::pGetActivePath() const
{
    if (CSignalPath* path = pGetPath(sGetActivePath()))
        return path;
    try
    {
        if (!m_pPaths)
            return nullptr;
        NODEPOS pos;
        return pAsPath(m_pPaths->pGetFirstSubNode(pos), m_pResources);
    }
    catch (const std::exception&) // see pGetPath
    {
        return nullptr;
    }
}

void CSession::GetPathNames(std::vector<CString>& names) const
{
    if (!m_pPaths)
        return;
    NODEPOS pos;
    for (CTreeNode* node = m_pPaths->pGetFirstSubNode(pos); node;
         node = m_pPaths->pGetNextSubNode(pos))
        names.push_back(node->sGetName());
}

CEMIReceiver* CSession::pGetActiveReceiver()
{
    try
    {
        CSignalPath* path = pGetActivePath();
        if (!path)
        {
            ErrorMessage(IDS_NO_SIGNAL_PATHS);
            return nullptr;
        }
        RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
        if (CEMIReceiver* receiver = path->pGetReceiver(m_pResources, code))
            return receiver;
        if (code == RCV_FAIL_CODE_NO_RECEIVER)
            WarningMessage(IDS_NO_RECEIVER_IN_PATH, nullptr, path->sGetName().c_str());
    }
    catch (const std::exception&) // a path that cannot be read has no receiver
    {
    }
    return nullptr;
}

void CSession::TuneReceiver(const CSignal* signal)
{
    if (!signal || m_TuneSettings.m_lTune == 0)
        return;
    TuneActiveReceiver(*this, false,
                       [&](CEMIReceiver& receiver)
                       {
                           const double freq = signal->dGetFreq();
                           double halfSpan = m_TuneSettings.m_dSpan / 2.0;
                           if (m_TuneSettings.m_lAutoSpan != 0)
                               halfSpan = signal->fGetFreqUncertainty() != NOVAL
                                              ? signal->fGetFreqUncertainty()
                                              : DEFAULT_HALF_SPAN;
                           CReceiverState state;
                           receiver.GetState(state);
                           if (signal->fGetRBW() != NOVAL)
                           {
                               state.SetAutoRBW(false);
                               state.SetRBW(signal->fGetRBW());
                           }
                           if (signal->fGetVBW() != NOVAL)
                           {
                               state.SetAutoVBW(false);
                               state.SetVBW(signal->fGetVBW());
                           }
                           if (signal->fGetAttenuation() != NOVAL)
                           {
                               state.SetAutoAttenuation(false);
                               state.SetAttenuation(signal->fGetAttenuation());
                           }
                           receiver.SetState(state, 0);
                           receiver.Tune(freq - halfSpan, freq + halfSpan);
                           if (halfSpan > 0)
                               receiver.PositionMarker(freq);
                           receiver.SetDemod(static_cast<DEMOD>(m_TuneSettings.m_nDemod),
                                             m_TuneSettings.m_fDemodDwellTime);
                       });
}

void CSession::TuneReceiver(double start, double stop)
{
    // As the signal form: nothing at all while tuning is off.
    if (m_TuneSettings.m_lTune == 0)
        return;
    TuneActiveReceiver(*this, true,
                       [&](CEMIReceiver& receiver)
                       {
                           receiver.Tune(start, stop);
                           receiver.SetDemod(static_cast<DEMOD>(m_TuneSettings.m_nDemod),
                                             m_TuneSettings.m_fDemodDwellTime);
                       });
}

bool CSession::GetReceiverMarker()
{
    CEMIReceiver* receiver = pGetActiveReceiver();
    if (!receiver)
        return false;
    ReceiverRequest request(*receiver, this, true);
    return request.bRun(
        [&]
        {
            if (!request.bModelMatches(true))
                return false;
            __MIDL_IEMIReceiver_0001 marker{NOFREQ, NOVAL, NOVAL, NOVAL, NOFREQ, NOVAL, NOVAL};
            receiver->GetSignalAtMarker(&marker);
            auto signal = std::make_unique<CSignal>();
            if (marker.fPeakAmp != NOVAL)
                signal->SetPeakAmp(marker.fPeakAmp);
            if (marker.fQPAmp != NOVAL)
                signal->SetQPAmp(marker.fQPAmp);
            if (marker.fAvgAmp != NOVAL)
                signal->SetAvgAmp(marker.fAvgAmp);
            signal->SetFreq(marker.dFreq);
            signal->SetFreqUncertainty(static_cast<float>(marker.dFreqUncertainty));
            signal->SetRBW(marker.fRBW);
            signal->SetVBW(marker.fVBW);
            // The signal list owns the signal from here on.
            Insert(signal.get());
            signal.release();
            return true;
        });
}

bool CSession::GetReceiverTrace()
{
    // It writes into a trace of the test, possibly one a run is writing.
    if (run_gate::bRefuseChange(*this, EDIT_TEST))
        return false;
    CEMIReceiver* receiver = pGetActiveReceiver();
    if (!receiver)
        return false;
    ReceiverRequest request(*receiver, this, true);
    return request.bRun(
        [&]
        {
            if (!request.bModelMatches(true))
                return false;
            __MIDL_IEMIReceiver_0003 capabilities;
            receiver->GetCapabilities(&capabilities);
            CReceiverState state;
            receiver->GetState(state);
            if (state.dGetStartFreq() == state.dGetStopFreq())
            {
                request.EndWait();
                ErrorMessage(IDS_ZERO_SPAN_TRACE);
                return false;
            }
            bRefineTraceName(m_strRcvTraceName, state.eGetDetector());
            receiver->SetDemod(DEMOD_OFF, 0.5f);
            unsigned int count = state.nGetNumTracePoints();
            std::vector<float> amplitudes(count);
            receiver->GetTrace(amplitudes.data(), count);

            CCompositeTrace* trace = pGetCompositeTrace(m_strRcvTraceName);
            if (trace)
                trace->SetColor(m_RcvTraceColor);
            else
            {
                auto fresh = std::make_unique<CCompositeTrace>(m_strRcvTraceName, m_RcvTraceColor,
                                                               TRACETYPE_MEASURED, 0.0, 0.0);
                trace = Insert(fresh.get());
                // The test owns the new trace from here on.
                if (trace == fresh.get())
                    fresh.release();
            }
            const CTrace corrections(count, state.dGetStartFreq(), state.dGetStopFreq(),
                                     state.eGetSweepStyle());
            if (m_nTraceCreateStatus == 0)
                trace->Replace(count, amplitudes.data(), corrections, corrections, state);
            else
                trace->Insert(count, amplitudes.data(), corrections, corrections, state);
            trace->SetDateTime(COleDateTime::GetCurrentTime());
            // The trace read is the test's data, whether it replaced, merged
            // into or made the trace: the test is modified, so a Save writes
            // it and closing asks about it.
            trace->SetDirty(true, false);
            SetDirty(true, false);
            return true;
        });
}

void CSession::SendLimitLine(CLimitLine* line, UINT limitIndex)
{
    if (!line)
        return;
    CEMIReceiver* receiver = pGetActiveReceiver();
    if (!receiver)
        return;
    ReceiverRequest request(*receiver, this, true);
    request.bRun(
        [&]
        {
            __MIDL_IEMIReceiver_0003 capabilities;
            receiver->GetCapabilities(&capabilities);
            const int n = capabilities.nMaxLimitSegments;
            if (n <= 0)
            {
                request.EndWait();
                const CString why = receiver->sGetName() +
                                    CString::Formatted(" accepts no limit-line segments (%d)", n);
                WarningMessage(IDS_COMMUNICATION_FAILURE, nullptr, why.c_str());
                return false;
            }
            // A longer line is cut to the segments the receiver accepts; records
            // past the line's own keep their missing-value marks.
            std::vector<FREQAMPSEGMENT> segments(static_cast<size_t>(n));
            line->GetSegmentData(static_cast<unsigned int>(n), segments.data());
            const FREQUNITS freqUnits = line->eGetFreqUnits();
            const AMPUNITS ampUnits = line->eGetAmpUnits();
            for (FREQAMPSEGMENT& segment : segments)
            {
                if (segment.dStartFreq != NOFREQ)
                    segment.dStartFreq = UnitsConvertFreq(segment.dStartFreq, freqUnits, FREQ_HZ);
                if (segment.dStopFreq != NOFREQ)
                    segment.dStopFreq = UnitsConvertFreq(segment.dStopFreq, freqUnits, FREQ_HZ);
                if (segment.fStartAmp != NOVAL)
                    segment.fStartAmp = UnitsConvertAmp(segment.fStartAmp, ampUnits, AMP_DBM);
                if (segment.fStopAmp != NOVAL)
                    segment.fStopAmp = UnitsConvertAmp(segment.fStopAmp, ampUnits, AMP_DBM);
            }
            // The graph view's margin for the line, else the line's own.
            CGraphSettings settings;
            if (IApplication* app = pGetApp())
                if (CMessageTarget* mainWnd = app->pGetMainWnd())
                    mainWnd->SendMessage(WM_GET_GRAPH_SETTINGS, 0,
                                         reinterpret_cast<LPARAM>(&settings));
            int margin = settings.nGetMargin(line->sGetName());
            if (margin == 0)
                margin = line->nGetMargin();
            receiver->SendLimitLine(segments.data(), n, margin, line->eGetFreqScale(),
                                    line->eGetAmpScale(), static_cast<int>(limitIndex));
            return true;
        });
}

void CSession::SendAmpCorrection(CSignalPath* path, double start, double stop)
{
    // The path reports its own failures and never throws one.
    if (path)
        path->SendAmpCorrection(m_pResources, start, stop);
}

bool CSession::bRefineTraceName(CString& name, DETECTOR detector)
{
    unsigned int suffix = 0;
    switch (detector)
    {
    case DETECTOR_PEAK:
        suffix = IDS_PEAK_SUFFIX;
        break;
    case DETECTOR_QUASI_PEAK:
        suffix = IDS_QP_SUFFIX;
        break;
    case DETECTOR_AVERAGE:
        suffix = IDS_AVERAGE_SUFFIX;
        break;
    default:
        return false;
    }
    bool changed = false;
    for (CCompositeTrace* trace = pGetCompositeTrace(name);
         trace && trace->eGetDetector() != detector; trace = pGetCompositeTrace(name))
    {
        name += " " + resource_strings::Load(suffix).value_or(CString());
        changed = true;
    }
    return changed;
}

bool RefineTraceName(CString& name, DETECTOR detector)
{
    CSession* session = pGetSession();
    return session && session->bRefineTraceName(name, detector);
}
