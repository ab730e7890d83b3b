// The sweep process: its settings, the preparation of a run and the cutting
// of bands into receiver segments. The sweep of the segments is in
// CompositeSweepRun.cpp.

#include "processes/rangor/CompositeSweepProcess.h"

#include "devices/EMIReceiver.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/SignalPath.h"
#include "ordovan/ActivePath.h"
#include "ordovan/BandReceiver.h"
#include "ordovan/GatedSetting.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "processes/rangor/RangorTexts.h"
#include "processes/rangor/ReceiverResolution.h"
#include "processes/rangor/SweepLimits.h"
#include "processes/rangor/TestLookups.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

IMPLEMENT_DYNCREATE(CCompositeSweepProcess, CMeasurementProcess)

namespace
{
constexpr unsigned int IDS_RECEIVER_NOT_FOUND = 11010;
constexpr unsigned int IDS_RECEIVER_IN_USE = 11008;

// The edges at which a band of automatic RBW is cut, ascending.
constexpr std::array<double, 3> PIECE_EDGES = {150000.0, 30000000.0, 1000000000.0};

// Shown when a piece's segments would not advance: "The segment size must be
// larger than the segment overlap (segment size %1 Hz, overlap %2 Hz at %3
// Hz). ..."
constexpr unsigned int IDS_SEGMENTS_CANNOT_ADVANCE = 11069;

[[noreturn]] void RefuseSegments(double size, double overlap, double freq)
{
    WarningMessage(IDS_SEGMENTS_CANNOT_ADVANCE, nullptr, CString::Formatted("%.3f", size).c_str(),
                   CString::Formatted("%.3f", overlap).c_str(),
                   CString::Formatted("%.3f", freq).c_str());
    throw CUserException();
}

// A time of the receiver state; an unset (negative) one counts as none.
double dTimeOrZero(float seconds)
{
    return seconds > 0.0f ? seconds : 0.0;
}
} // namespace

double dGetReceiverResolution(CEMIReceiver* receiver, float rbw)
{
    __MIDL_IEMIReceiver_0003 capabilities;
    capabilities.sInputs = CString();
    receiver->GetCapabilities(&capabilities);
    // Below three points there is no half of the spacing to speak of (and
    // N - 1 would wrap for N = 0).
    if (capabilities.nTracePoints < 3)
        return 0.0;
    return static_cast<double>((capabilities.nTracePoints - 1) / 2) * rbw;
}

void CCompositeSweepProcess::Init(bool basePart)
{
    CBand& band = GetDefaultBand();
    CReceiverState& state = band.GetReceiverState(0);
    state.SetDetector(DETECTOR_PEAK);
    band.SetReceiverStateEnabled(0, true);
    state.SetRBW(120000.0f);
    state.SetVBW(300000.0f);
    state.SetAutoRBW(true);
    state.SetAutoVBW(true);
    state.SetAutoSweepTime(true);
    state.SetAutoRange(true);
    state.SetAutoRefLevel(true);
    state.SetAutoAttenuation(true);
    state.SetDwellTime(0.2f);
    state.SetUseDwellTime(false);
    state.SetUsePreamp(true);
    state.SetAutoTracePoints(true);
    state.SetNumTracePoints(401);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCompositeSweepProcess::CCompositeSweepProcess(bool basePart) : CMeasurementProcess(true)
{
    Init(basePart);
}

CCompositeSweepProcess::CCompositeSweepProcess(const CCompositeSweepProcess& other, bool basePart)
    : CMeasurementProcess(other, true)
{
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

void CCompositeSweepProcess::MakeNewBand(CBand& band) const
{
    CMeasurementProcess::MakeNewBand(band);
    if (band.dGetStartFreq() == NOFREQ)
        band.SetStartFreq(NEW_BAND_START_HZ);
    if (band.dGetStopFreq() == NOFREQ)
        band.SetStopFreq(NEW_BAND_STOP_HZ);
}

CCompositeSweepProcess& CCompositeSweepProcess::operator=(const CCompositeSweepProcess& other)
{
    if (this == &other)
        return *this;
    CMeasurementProcess::operator=(other);
    CopySettings(other);
    m_strDefaultProcessName = other.m_strDefaultProcessName;
    m_segments = other.m_segments;
    m_nSegmentNumber = other.m_nSegmentNumber;
    m_dEstimatedTime = other.m_dEstimatedTime;
    return *this;
}

CCompositeSweepProcess::~CCompositeSweepProcess() = default;

void CCompositeSweepProcess::CopySettings(const CCompositeSweepProcess& other)
{
    m_nSweepStyle = other.m_nSweepStyle;
    m_nDetector = other.m_nDetector;
    m_wNumSweeps = other.m_wNumSweeps;
    m_strOutputTrace = other.m_strOutputTrace;
    m_bUseCISPRSettings = other.m_bUseCISPRSettings;
    m_bUseReceiverPreamp = other.m_bUseReceiverPreamp;
    m_dwTraceColor = other.m_dwTraceColor;
    m_nTraceCreateStatus = other.m_nTraceCreateStatus;
    m_dSegmentOverlapPercent = other.m_dSegmentOverlapPercent;
}

CTreeNode* CCompositeSweepProcess::pClone() const
{
    return new CCompositeSweepProcess(*this);
}

void CCompositeSweepProcess::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CMeasurementProcess::CreateProps(true);
    AddProp("Sweep Style", &m_nSweepStyle);
    AddProp("Detector", &m_nDetector);
    AddProp("Num Sweeps", &m_wNumSweeps);
    AddProp("Output Trace", &m_strOutputTrace);
    AddProp("Use CISPR Settings", &m_bUseCISPRSettings);
    AddProp("Use Receiver PreAmp", &m_bUseReceiverPreamp);
    AddProp("Trace Color", &m_dwTraceColor);
    AddProp("Trace Create Status", &m_nTraceCreateStatus);
    AddProp("Segment Overlap %", &m_dSegmentOverlapPercent);
}

void CCompositeSweepProcess::SetSweepStyle(INTERPOLATION style)
{
    bGatedStore(*this, m_nSweepStyle, static_cast<unsigned int>(style));
}

void CCompositeSweepProcess::SetDetector(DETECTOR detector)
{
    bGatedStore(*this, m_nDetector, static_cast<unsigned int>(detector));
}

void CCompositeSweepProcess::SetNumSweeps(unsigned short sweeps)
{
    bGatedStore(*this, m_wNumSweeps, sweeps);
}

void CCompositeSweepProcess::SetOutputTraceName(const CString& name)
{
    bGatedStore(*this, m_strOutputTrace, name);
}

void CCompositeSweepProcess::SetUseCISPRSettings(bool use)
{
    bGatedStore(*this, m_bUseCISPRSettings, use);
}

void CCompositeSweepProcess::SetUseReceiverPreamp(bool use)
{
    bGatedStore(*this, m_bUseReceiverPreamp, use);
}

void CCompositeSweepProcess::SetTraceCreateStatus(int status)
{
    bGatedStore(*this, m_nTraceCreateStatus, status);
}

void CCompositeSweepProcess::SetTraceColor(unsigned long colour)
{
    bGatedStore(*this, m_dwTraceColor, colour);
}

void CCompositeSweepProcess::SetSegmentOverlapPercent(double percent)
{
    bGatedStore(*this, m_dSegmentOverlapPercent, percent);
}

void CCompositeSweepProcess::SetDefaultProcess(const CString& name)
{
    bGatedStore(*this, m_strDefaultProcessName, name);
}

long CCompositeSweepProcess::lGetExecutionTime()
{
    return static_cast<long>(m_dEstimatedTime);
}

void CCompositeSweepProcess::Start()
{
    // What the last run left behind is not used again.
    m_context.m_pOutputTrace = nullptr;
    m_pSweptBand = nullptr;
    m_bBandInProgress = false;
    struct EndOfRun
    {
        CCompositeSweepProcess& process;
        ~EndOfRun()
        {
            // A hold kept for a band the run did not reach goes too.
            process.ReleaseResources();
            process.m_pSweptBand = nullptr;
            process.m_bBandInProgress = false;
            process.m_context.m_pOutputTrace = nullptr;
        }
    } endOfRun{*this};

    CSession* session = pGetSession();
    CString name = m_strOutputTrace;
    if (test_lookups::RefineTraceName(session, name, eGetDetector()))
        SetOutputTraceName(name);

    // The estimate covers the whole run, so the remaining time counts down
    // over all bands.
    m_segments.clear();
    m_dEstimatedTime = 0.0;
    NODEPOS pos;
    CTreeNode* node = pGetFirstSubNode(pos);
    if (bGetInteractive() && !node)
    {
        if (CTreeNode* path = active_path::pGet(session))
            GetDefaultBand().SetPath(path->sGetName());
        SegmentBand(GetDefaultBand());
    }
    for (; node; node = pGetNextSubNode(pos))
    {
        if (!node->bIsEnabled())
            continue;
        if (auto* band = dynamic_cast<CBand*>(node))
            SegmentBand(*band);
    }
    if (!bBandFirst())
        ReleaseResources();
    m_nSegmentNumber = 0;
    CMeasurementProcess::Start();
}

bool CCompositeSweepProcess::bBandFirst()
{
    CMeasurementProcess* source = pGetBandSource();
    NODEPOS pos;
    for (CTreeNode* node = source->pGetFirstSubNode(pos); node; node = source->pGetNextSubNode(pos))
        if (node->bIsEnabled() && (dynamic_cast<CBand*>(node) || dynamic_cast<CProcess*>(node)))
            return dynamic_cast<CBand*>(node) != nullptr;
    // The default band.
    return true;
}

void CCompositeSweepProcess::SegmentBand(CBand& band)
{
    CSession* session = pGetSession();
    CSignalPath* path = test_lookups::pFindPath(session, band.sGetPath());
    if (!path)
    {
        ErrorMessage(rangor_texts::IDS_PATH_NOT_FOUND);
        throw CUserException();
    }
    // Every band is checked before the first segment of the run.
    if (!band_receiver::bPathDevicesFound(*session, *path))
        throw CUserException();
    RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
    CEMIReceiver* receiver = path->pGetReceiver(session->pGetResources(), code);
    if (!receiver)
    {
        if (code == RCV_FAIL_CODE_NO_RECEIVER)
            ErrorMessage(IDS_RECEIVER_NOT_FOUND);
        throw CUserException();
    }
    band.GetSegmentIndices().clear();
    // The receiver is held for the cutting (its capabilities, its checks of
    // the pieces). The first band's receiver stays held, with the connection
    // the cutting made, for that band; another receiver is let go after its
    // band's cutting. One that another operation holds, or that cannot be
    // connected, ends the run here.
    if (!m_pReceiverHold)
        m_pReceiverHold = std::make_unique<CReceiverCommandHold>(*receiver, this);
    std::optional<CReceiverCommandHold> another;
    if (&m_pReceiverHold->GetDevice() != receiver)
        another.emplace(*receiver, this);
    if (!(another ? another->bHeld() : m_pReceiverHold->bHeld()))
    {
        if (!another)
            m_pReceiverHold.reset();
        WarningMessage(IDS_RECEIVER_IN_USE);
        throw CUserException();
    }
    __MIDL_IEMIReceiver_0003 capabilities;
    capabilities.sInputs = CString();
    receiver->GetCapabilities(&capabilities);
    m_context.m_pReceiver = receiver;
    m_context.m_nTracePoints = band.GetReceiverState(0).nGetNumTracePoints();
    // A band that passed no dialog (a stored test, a step) is checked here,
    // before it is cut: its edges within the receiver's input, so that the
    // cutting below always works on a span the receiver can sweep.
    dCheckBandEdges(band, receiver);

    // The pieces are copies, so the band itself is left as it was.
    std::deque<CBand> pieces;
    CBand remaining(band);
    if (band.GetReceiverState(0).bGetAutoRBW())
    {
        for (double edge : PIECE_EDGES)
        {
            if (remaining.dGetStartFreq() < edge && remaining.dGetStopFreq() > edge)
            {
                pieces.emplace_back(remaining);
                pieces.back().SetStopFreq(edge);
                remaining.SetStartFreq(edge);
            }
        }
    }
    pieces.emplace_back(remaining);
    for (CBand& piece : pieces)
        SegmentBand(band, piece);
}

void CCompositeSweepProcess::SegmentBand(CBand& band, CBand& piece)
{
    CEMIReceiver* receiver = m_context.m_pReceiver;
    const double start = piece.dGetStartFreq();
    const double stop = piece.dGetStopFreq();
    const double span = stop - start;

    CReceiverState working(piece.GetReceiverState(0));
    working.SetStartFreq(start);
    working.SetStopFreq(stop);
    working.SetAutoSegmentSize(piece.bGetAutoSegmentSize());
    working.SetSegmentSize(piece.dGetSegmentSize());
    __MIDL_IEMIReceiver_0005 parameter = RCV_PARAM_NONE;
    if (piece.bGetAutoSegmentSize())
    {
        receiver->ValidateState(working, &parameter);
        try
        {
            working.SetSegmentSize(dGetReceiverResolution(receiver, working.fGetRBW()));
        }
        catch (int) // a failing receiver call (reported): the segment size stays
        {
        }
        catch (const CUserException&) // the receiver cannot be connected: as above
        {
        }
    }
    if (piece.dGetSegmentSize() == 0.0)
        piece.SetSegmentSize(span);
    if (working.dGetSegmentSize() == 0.0)
        working.SetSegmentSize(span);
    receiver->ValidateState(working, &parameter);
    const double size = working.dGetSegmentSize();
    const unsigned int points = working.nGetNumTracePoints();
    // The segments of the bands cut before count too: the whole run must fit.
    if (!sweep_limits::bCheckSegments(start, stop, size, points, nullptr,
                                      static_cast<double>(m_segments.size())))
        throw CUserException();

    double cursor = start;
    bool last = !(stop > start);
    while (!last)
    {
        // A stop asked for while the bands are cut ends the run here; a
        // pause waits for the band loop.
        CheckEvents(false, true);
        // The overlap makes a few more segments than the estimate above.
        if (!sweep_limits::bFits(static_cast<double>(m_segments.size() + 1), points) &&
            !sweep_limits::bCheckSegments(start, stop, size, points, nullptr,
                                          static_cast<double>(m_segments.size() + 1)))
            throw CUserException();
        double uncertainty = 0.0;
        receiver->GetSpanUncertainty(size, cursor, uncertainty);
        const double overlap = uncertainty * m_dSegmentOverlapPercent / 100.0;
        const double segmentStart = cursor - overlap;
        double segmentStop = cursor + size - overlap;
        // A segment that does not reach past the cursor would be cut again
        // and again: a size not above 0, an overlap as large as the size, or
        // a step lost in the frequency's precision.
        if (!(segmentStop > cursor))
            RefuseSegments(size, overlap, cursor);
        cursor = segmentStop;
        if (!(segmentStop < stop + overlap))
        {
            segmentStop = stop + overlap;
            last = true;
        }

        CBand& segment = m_segments.emplace_back(piece);
        segment.SetStartFreq(segmentStart);
        segment.SetStopFreq(segmentStop);
        CReceiverState state(segment.GetReceiverState(0));
        double freqUncertainty = state.dGetFreqUncertainty();
        receiver->GetFreqUncertainty(segmentStart, segmentStop, state.fGetRBW(), freqUncertainty);
        state.SetFreqUncertainty(freqUncertainty);
        segment.SetReceiverState(0, state);
        band.GetSegmentIndices().push_back(static_cast<int>(m_segments.size() - 1));
        m_dEstimatedTime += dGetSegmentExecutionTime(state);
    }
    m_context.m_dEstimatedTime = m_dEstimatedTime;
}

double CCompositeSweepProcess::dGetSegmentExecutionTime(const CReceiverState& state) const
{
    const double sweepTime = dTimeOrZero(state.fGetSweepTime());
    if (state.bGetUseDwellTime() != 0.0f)
        return std::max(sweepTime, dTimeOrZero(state.fGetDwellTime()));
    return sweepTime * m_wNumSweeps;
}
