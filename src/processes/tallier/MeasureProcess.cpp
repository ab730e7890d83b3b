// The signal measurement process: its settings, the default band, the
// answers of the prompts and the adjustment of an interactive band. The
// measurement of a band is in MeasureRun.cpp, the report text in
// MeasureProcessReport.cpp.

#include "processes/tallier/MeasureProcess.h"

#include "devices/ReceiverHold.h"
#include "ordovan/GatedSetting.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"

#include <stdexcept>

IMPLEMENT_DYNCREATE(CMeasureProcess, CMeasurementProcess)

void CMeasureProcess::Init(bool basePart)
{
    // The three receiver states are set in index order to peak, quasi-peak and average. Each gets
    // frequency search, RBW 120000 and VBW 300000 with automatic RBW, VBW and sweep time, and a
    // dwell time of 2.0 in use.
    CBand& band = GetDefaultBand();
    band.SetUseAutoRangeDwellTime(true);
    const DETECTOR detectors[3] = {DETECTOR_PEAK, DETECTOR_QUASI_PEAK, DETECTOR_AVERAGE};
    for (unsigned int i = 0; i < 3; ++i)
    {
        CReceiverState& state = band.GetReceiverState(i);
        state.SetDetector(detectors[i]);
        state.SetFreqSearch(true);
        state.SetRBW(120000.0f);
        state.SetVBW(300000.0f);
        state.SetAutoRBW(true);
        state.SetAutoVBW(true);
        state.SetAutoSweepTime(true);
        state.SetDwellTime(2.0f);
        state.SetUseDwellTime(true);
        state.SetAutoRangeSweepTime(0.2f);
        state.SetAutoRangeDwellTime(static_cast<float>(NOTIME));
        // Only state 0 (peak) starts enabled, so a new process measures with the peak detector
        // alone.
        band.SetReceiverStateEnabled(i, i == 0);
    }
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CMeasureProcess::CMeasureProcess(bool basePart) : CMeasurementProcess(true)
{
    Init(basePart);
}

CMeasureProcess::CMeasureProcess(const CMeasureProcess& other, bool basePart)
    : CMeasurementProcess(other, true)
{
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CMeasureProcess& CMeasureProcess::operator=(const CMeasureProcess& other)
{
    if (this == &other)
        return *this;
    // The claim and the current signal belong to a run; copying them into or
    // out of one would leave two processes believing they hold them.
    if (bIsRunning() || other.bIsRunning())
        throw std::logic_error("a running measurement process is not assigned");
    CMeasurementProcess::operator=(other);
    CopySettings(other);
    m_pReceiver = other.m_pReceiver;
    m_pCurrentSignal = other.m_pCurrentSignal;
    // std::atomic has no copy assignment, so each flag is copied through load().
    m_bSkipSignal = other.m_bSkipSignal.load();
    m_bDeleteSignal = other.m_bDeleteSignal.load();
    m_nSkipUpdate = other.m_nSkipUpdate.load();
    m_signals = other.m_signals;
    return *this;
}

CMeasureProcess::~CMeasureProcess() = default;

void CMeasureProcess::CopySettings(const CMeasureProcess& other)
{
    m_bTuneListen = other.m_bTuneListen;
    m_bPromptBeforeMeasure = other.m_bPromptBeforeMeasure;
    m_strPromptMessage = other.m_strPromptMessage;
    m_nUpdate = other.m_nUpdate;
    m_nSignalSelection = other.m_nSignalSelection;
    m_selectionRange = other.m_selectionRange;
}

bool CMeasureProcess::bIsRunning() const
{
    // Any one of these marks a run: a current node in the base's band loop, a claimed receiver or
    // a current signal.
    return pGetCurrentNode() != nullptr || m_pReceiver != nullptr || m_pCurrentSignal != nullptr;
}

CTreeNode* CMeasureProcess::pClone() const
{
    return new CMeasureProcess(*this);
}

void CMeasureProcess::CreateProps(bool force)
{
    // Already registered properties are kept unless forced.
    if (!force && iGetNumProps() != 0)
        return;
    // The base columns come first, then the six of this class in stored order.
    CMeasurementProcess::CreateProps(true);
    AddProp("Tune and Listen", &m_bTuneListen);
    AddProp("Prompt Before Measure", &m_bPromptBeforeMeasure);
    AddProp("Prompt Message", &m_strPromptMessage);
    AddProp("Update Signals", &m_nUpdate);
    AddProp("Signal Selection", &m_nSignalSelection);
    AddProp("Selection Range", static_cast<CPersists*>(&m_selectionRange));
}

void CMeasureProcess::SetTuneListen(bool on)
{
    bGatedStore(*this, m_bTuneListen, on);
}

void CMeasureProcess::SetPromptBeforeMeasure(bool on)
{
    bGatedStore(*this, m_bPromptBeforeMeasure, on);
}

void CMeasureProcess::SetPromptMessage(const CString& message)
{
    bGatedStore(*this, m_strPromptMessage, message);
}

void CMeasureProcess::SetUpdate(UPDATE_CRITERIA update)
{
    // The enum is stored as unsigned to match the "Update Signals" column.
    bGatedStore(*this, m_nUpdate, static_cast<unsigned int>(update));
}

void CMeasureProcess::SetSignalSelection(SELECTION_CRITERIA selection)
{
    bGatedStore(*this, m_nSignalSelection, static_cast<unsigned int>(selection));
}

void CMeasureProcess::SetFreqRange(const CFreqRange& range)
{
    // Unlike the setters above, there is no run-gate check and no dirty mark.
    m_selectionRange = range;
}

void CMeasureProcess::SetSignals(const std::vector<CSignal*>& signals)
{
    // Only the pointers are copied; the signal list keeps ownership.
    m_signals = signals;
}

std::vector<CSignal*> CMeasureProcess::CollectSignals(CSession& session) const
{
    std::vector<CSignal*> signals;
    // Every value other than SELECT_SELECTED and SELECT_FROM_RANGE falls to the viewed signals,
    // including SELECT_DISPLAYED and a stored value that matches no enumerator.
    switch (eGetSignalSelection())
    {
    case SELECT_SELECTED:
        session.GetSelectedSignals(signals);
        break;
    case SELECT_FROM_RANGE:
    {
        // A local copy is passed, so whatever GetSignalsFromRange does with the range leaves
        // m_selectionRange unchanged.
        CFreqRange range = m_selectionRange;
        session.GetSignalsFromRange(signals, range);
        break;
    }
    default:
        session.GetViewedSignals(signals);
        break;
    }
    return signals;
}

void CMeasureProcess::Start()
{
    CSession* session = pGetSession();
    // Interactive runs and tests without a list view keep the signals already given through
    // SetSignals.
    if (!bGetInteractive() && session && session->bHasListView())
        m_signals = CollectSignals(*session);
    // The signals are collected before the base Start, so that the band loop sees the list as it
    // stands now.
    CMeasurementProcess::Start();
}

void CMeasureProcess::SetSkipSignal(bool skip)
{
    m_bSkipSignal = skip;
}

void CMeasureProcess::SetDeleteSignal(bool deleteSignal)
{
    m_bDeleteSignal = deleteSignal;
}

void CMeasureProcess::DeleteCurrentSignal()
{
    // Without a current signal the request is dropped; otherwise only the flag is set here, for
    // the worker to act on.
    if (m_pCurrentSignal)
        m_bDeleteCurrent = true;
}

void CMeasureProcess::SetSkipUpdate(STATUS_SKIP_UPDATE answer)
{
    m_nSkipUpdate = answer;
}

void CMeasureProcess::ApplyInteractiveBand(CBand& band, CBand& defaultBand)
{
    // For example, a default band with states 0 and 2 enabled enables the same two here. Its
    // states 1 and 2 pass on their dwell times, while state 0 keeps the dwell time of this band.
    for (unsigned int i = 0; i < 3; ++i)
    {
        band.SetReceiverStateEnabled(i, defaultBand.bGetReceiverStateEnabled(i));
        if (i > 0)
            band.GetReceiverState(i).SetDwellTime(defaultBand.GetReceiverState(i).fGetDwellTime());
    }
    band.SetUseAutoRangeDwellTime(defaultBand.bGetUseAutoRangeDwellTime());
    band.SetAutoRangeDwellTime(defaultBand.fGetAutoRangeDwellTime());
    band.SetAutoRangeSweepTime(defaultBand.fGetAutoRangeSweepTime());
}
