// The signal measurement process's run: claiming the receiver, the checks
// before a band, the prompt before a signal, the measurement, the update
// rules and the receiver's front-panel control during a prompt.

#include "devices/EMIReceiver.h"
#include "devices/ReceiverHold.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/BandReceiver.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "persist/Exception.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"
#include "toolwell/DeviceControl.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/Units.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace
{
constexpr unsigned int IDS_WRONG_MODEL = 4897;
constexpr unsigned int IDS_NO_SIGNALS_SELECTED = 4911;
constexpr unsigned int IDS_LOCAL_ZRIB_FAILED = 4913;
constexpr unsigned int IDS_LOCAL_GPIB_FAILED = 4914;
constexpr unsigned int IDS_PATH_NOT_FOUND = 11009;
constexpr unsigned int IDS_MEASURING = 11011;

// The simulated receiver has no front panel to hand over.
constexpr const char* SIMULATOR_MODEL = "ZR-Simulator";
constexpr const char* ZRIB_LIBRARY = "pnzrvisa32.dll";
constexpr const char* GPIB_LIBRARY = "nivisa32.dll";
constexpr unsigned int LIMIT_LINES_SENT = 2;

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

LRESULT SendToMainWnd(UINT message, WPARAM wParam, LPARAM lParam)
{
    CMessageTarget* mainWnd = pMainWnd();
    return mainWnd ? mainWnd->SendMessage(message, wParam, lParam) : 0;
}

void DebugNote(const char* text)
{
    CString note = text;
    DoExtraDbgMsg(note);
}

// The lock that guards the fields of the test's signals.
std::shared_mutex& SignalLock(CSession& session)
{
    return *session.pGetSignalList()->pGetLock();
}

double dFreqOf(CSession& session, const CSignal* signal)
{
    std::shared_lock lock(SignalLock(session));
    return signal->dGetFreq();
}

// The record of a state for the receiver; null for a state not enabled.
const __MIDL_IEMIReceiver_0004* pRecord(CReceiverState* state)
{
    return state ? static_cast<__MIDL_IEMIReceiver_0004*>(*state) : nullptr;
}

CReceiverState* pFirstEnabled(CReceiverState* const states[3])
{
    for (int i = 0; i < 3; ++i)
        if (states[i])
            return states[i];
    return nullptr;
}

// a + b when both have a value, else a.
float fCorrected(float amp, float correction)
{
    return amp != NOVAL && correction != NOVAL ? amp + correction : amp;
}

// Whether the reading is above the signal's old value (stored with its
// stored correction, uncorrected old). The old uncorrected value is worked
// back from floats: a reading equal to it within their precision is the
// same reading, not a larger one.
bool bAboveOld(float reading, float uncorrectedOld, float stored, float storedCorrection)
{
    if (reading == NOVAL)
        return false;
    if (uncorrectedOld == NOVAL)
        return true;
    const float correction = storedCorrection == NOVAL ? 0.0f : std::fabs(storedCorrection);
    const float precision = std::numeric_limits<float>::epsilon() *
                            (std::fabs(stored) + std::fabs(uncorrectedOld) + correction);
    return reading - uncorrectedOld > precision;
}
} // namespace

bool CMeasureProcess::bGetResources()
{
    auto* band = dynamic_cast<CBand*>(pGetCurrentNode());
    if (!band)
        return true;
    // A claim within a band (after a prompt's pause) meets a receiver
    // connected anew: it is given the band's starting state to restore.
    m_pReceiver =
        band_receiver::pClaim(*this, *band, MB_ICONSTOP,
                              m_bBandInProgress ? &m_stateBeforeBand : nullptr, m_pReceiverHold);
    return m_pReceiver != nullptr;
}

void CMeasureProcess::ReleaseResources()
{
    band_receiver::GiveBack(m_pReceiverHold, m_pReceiver);
}

void CMeasureProcess::Restore()
{
    if (m_pReceiver)
        m_pReceiver->RestoreState();
}

void CMeasureProcess::PostProcessing()
{
    if (std::exchange(m_bPromptPausing, false))
        PostToMainWnd(WM_INIT_PROMPT_BUTTONS, 0);
}

void CMeasureProcess::MeasureBand(CBand* band)
{
    // The current signal and the band's saved state belong to this band only.
    struct EndOfBand
    {
        CMeasureProcess& process;
        ~EndOfBand()
        {
            process.m_pCurrentSignal = nullptr;
            process.m_bBandInProgress = false;
        }
    } endOfBand{*this};

    CSession* session = pGetSession();
    CSignalPath* path = session ? session->pGetPath(band->sGetPath()) : nullptr;
    if (!path)
    {
        ErrorMessage(IDS_PATH_NOT_FOUND);
        throw CUserException();
    }
    std::vector<CSignal*> signals = m_signals;
    DebugNote("CMeasureProcess::MeasureBand - After obtaining session and path");
    DebugNote("CMeasureProcess::MeasureBand - After receiver get state");

    CReceiverState* states[3] = {};
    for (unsigned int i = 0; i < 3; ++i)
        if (band->bGetReceiverStateEnabled(i))
            states[i] = &band->GetReceiverState(i);
    CReceiverState* first = pFirstEnabled(states);
    if (!first || !m_pReceiver)
        throw CUserException();
    DebugNote("CMeasureProcess::MeasureBand - After obtaining band states");

    double low = NOFREQ;
    double high = NOFREQ;
    if (!m_pReceiver->bGetFrequencyRange(first->sGetInput(), low, high))
        low = high = NOFREQ;
    const CFreqRange inputRange(low, high, true);
    DebugNote("CMeasureProcess::MeasureBand - After obtaining signals");

    if (bGetInteractive() && signals.empty())
    {
        WarningMessage(IDS_NO_SIGNALS_SELECTED);
        return;
    }
    if (!m_pReceiver->bVerifyHardwareModel())
    {
        const CString model = m_pReceiver->GetModel();
        ErrorMessage(IDS_WRONG_MODEL, nullptr, 0, model.c_str());
        throw CUserException();
    }
    DebugNote("CMeasureProcess::MeasureBand - After verifying the hardware");
    CheckSigsForInputRange(signals, inputRange);
    DebugNote("CMeasureProcess::MeasureBand - After checking for input range");

    // Ascending frequency; a null entry is less than nothing and goes last.
    {
        std::shared_lock lock(SignalLock(*session));
        std::stable_sort(signals.begin(), signals.end(),
                         [](const CSignal* a, const CSignal* b)
                         { return a && (!b || a->dGetFreq() < b->dGetFreq()); });
    }
    PostToMainWnd(WM_INIT_TEST_BUTTONS, 0);
    WarnOfInputCoupling(low);

    m_pReceiver->SaveState();
    m_pReceiver->GetState(m_stateBeforeBand);
    m_bBandInProgress = true;
    for (CSignal* signal : signals)
        MeasureInBand(signal, *band, path, states);
    m_bBandInProgress = false;
    m_pReceiver->RestoreState();
}

void CMeasureProcess::MeasureInBand(CSignal* signal, const CBand& band, CSignalPath* path,
                                    CReceiverState* const states[3])
{
    {
        CWaitCursor wait;
        m_pCurrentSignal = signal;
        if (!signal)
            return;
        const double freq = dFreqOf(*pGetSession(), signal);
        const double start = band.dGetStartFreq();
        const double stop = band.dGetStopFreq();
        if (freq == NOFREQ || (start != NOFREQ && freq < start) || (stop != NOFREQ && freq > stop))
            return;
        const auto unit = static_cast<FREQUNITS>(eGetAppFreqUnit());
        CString text = LexLoadString(IDS_MEASURING) + " %1...";
        text.Replace("%1", CString::Formatted("%f %s", UnitsConvertFreq(freq, FREQ_HZ, unit),
                                              LexLoadString(unit).c_str()));
        ShowStatus(&text, -1.0, CTestStatus::PROGRESS);
    }
    if (m_bPromptBeforeMeasure || m_bTuneListen)
    {
        PromptAndDelete(signal, states);
        const bool skip = m_bSkipSignal.exchange(false);
        const bool deleted = m_bDeleteSignal.exchange(false);
        // A signal deleted during the prompt is gone, flag or not.
        if (skip || deleted || m_pCurrentSignal != signal)
            return;
    }
    MeasureSignal(signal, path, states);
}

void CMeasureProcess::CheckSigsForInputRange(std::vector<CSignal*>& signals,
                                             const CFreqRange& range)
{
    const double start = range.dGetStartFreq();
    const double stop = range.dGetStopFreq();
    if (start == NOFREQ || stop == NOFREQ)
        throw CUserException();
    std::vector<CSignal*> outside;
    if (CSession* session = pGetSession())
    {
        std::shared_lock lock(SignalLock(*session));
        for (CSignal* signal : signals)
            if (signal && (signal->dGetFreq() < start || signal->dGetFreq() > stop))
                outside.push_back(signal);
    }
    if (outside.empty())
        return;
    std::erase_if(signals, [&](CSignal* signal)
                  { return std::find(outside.begin(), outside.end(), signal) != outside.end(); });
    SendToMainWnd(WM_UNMEASURED_SIGNALS, reinterpret_cast<WPARAM>(&range),
                  reinterpret_cast<LPARAM>(&outside));
}

// The graph's start frequency stands for where the measurement starts.
void CMeasureProcess::WarnOfInputCoupling(double inputLow)
{
    band_receiver::WarnOfInputCoupling(
        s_bCouplingWarningPending, m_pReceiver->GetModel(),
        []
        {
            CGraphSettings graph;
            SendToMainWnd(WM_GET_GRAPH_SETTINGS, 0, reinterpret_cast<LPARAM>(&graph));
            return UnitsConvertFreq(graph.m_dStartFreq, static_cast<FREQUNITS>(graph.m_nFreqUnit),
                                    FREQ_HZ);
        },
        inputLow);
}

void CMeasureProcess::PromptAndDelete(CSignal* signal, CReceiverState* const states[3])
{
    // The signal is freed: it leaves the signals to measure too, so that no
    // later band or run reaches it.
    const auto deleteIfAsked = [this, signal]
    {
        if (!m_bDeleteCurrent.exchange(false))
            return;
        std::erase(m_signals, signal);
        m_pCurrentSignal = nullptr;
        if (CSession* session = pGetSession())
            session->pGetSignalList()->Delete(std::vector<CSignal*>{signal}, nullptr);
    };
    try
    {
        PromptForSignal(signal, states);
    }
    catch (...) // a stop or a failure goes on as it came, after the deletion
                // the user asked for is made all the same
    {
        deleteIfAsked();
        throw;
    }
    deleteIfAsked();
}

void CMeasureProcess::PromptForSignal(CSignal* signal, CReceiverState* const states[3])
{
    CSession* session = pGetSession();
    const double freq = dFreqOf(*session, signal);
    // A copy of the first enabled state, centred on the signal with its span
    // kept; the band's own states stay as they are.
    CReceiverState tuned(*pFirstEnabled(states));
    const double span = tuned.dGetStopFreq() - tuned.dGetStartFreq();
    tuned.SetStartFreq(freq - span / 2.0);
    tuned.SetStopFreq(freq + span / 2.0);
    if (m_bTuneListen)
        tuned.SetDemod(DEMOD_ON);
    {
        CWaitCursor wait;
        m_pReceiver->SetState(tuned, 1);
        if (m_bTuneListen)
            m_pReceiver->PositionMarker(freq);
    }

    if (CMessageTarget* mainWnd = pMainWnd())
        mainWnd->PostMessage(WM_SIGNAL_MEASUREMENT_PROMPT, 0,
                             std::make_unique<CMeasurePromptRecord>(m_strPromptMessage, this));
    try
    {
        Local();
        // The buttons are enabled by the pause, once it has given the
        // receiver back: an answer before then would reach the receiver
        // (Continue hands it over) while the worker still holds it.
        m_bPromptPausing = true;
        Pause();
    }
    catch (...) // a stop or a failed claim goes on after listening is ended
    {
        if (m_bTuneListen && m_pReceiver)
        {
            try
            {
                m_pReceiver->SetDemod(DEMOD_OFF, 0.5f);
            }
            catch (int) // reported by the receiver; the first failure goes on
            {
            }
            catch (const CUserException&) // not connectable; as above
            {
            }
        }
        throw;
    }
}

void CMeasureProcess::MeasureSignal(CSignal* signal, CSignalPath* path,
                                    CReceiverState* const states[3])
{
    CSession* session = pGetSession();
    __MIDL_IEMIReceiver_0001 record;
    {
        std::shared_lock lock(SignalLock(*session));
        signal->GetReceiverSignal(record);
    }
    if (record.dFreqUncertainty != NOVAL)
        record.dFreqUncertainty *= session->fGetPercentFreqUncert() / 100.0;
    bool measured = false;
    {
        CWaitCursor wait;
        // The measurement takes its own settings; its values are stored only
        // when nobody but its set-up changed the receiver's settings between
        // the mark, taken before the set-up, and the data.
        const band_receiver::SettingsMark settings =
            band_receiver::MarkSettings(*m_pReceiver, m_pReceiverHold.get());
        m_pReceiver->SetDemod(DEMOD_OFF, 0.5f);
        measured = m_pReceiver->MeasureSignal(&record, pRecord(states[0]), pRecord(states[1]),
                                              pRecord(states[2]));
        if (measured)
            band_receiver::CheckSettingsKept(*m_pReceiver, settings);
    }
    DebugNote("CMeasureProcess::MeasureBand - After measuring the signals");
    if (!measured)
    {
        // A stop ended the measurement: the signal keeps its values, and the
        // stop request, posted before the abort, ends the run here.
        CheckEvents(true, true);
        return;
    }

    float values[3];
    const bool taken = bTakeNewValues(*signal, record, states, values);
    const bool prompt = eGetUpdate() == UPDATE_PROMPT;
    if (prompt)
        CheckEvents(true, true);
    if (taken)
    {
        CWaitCursor wait;
        UpdateSignal(signal, path, record, values);
    }
    if (!prompt)
        CheckEvents(true, true);
}

bool CMeasureProcess::bTakeNewValues(const CSignal& signal,
                                     const __MIDL_IEMIReceiver_0001& measured,
                                     CReceiverState* const states[3], float values[3])
{
    const float readings[3] = {measured.fPeakAmp, measured.fQPAmp, measured.fAvgAmp};
    float old[3];
    float stored[3];
    float storedCorrection = NOVAL;
    {
        std::shared_lock lock(SignalLock(*pGetSession()));
        old[0] = signal.fGetUncorrectedPeakAmp();
        old[1] = signal.fGetUncorrectedQPAmp();
        old[2] = signal.fGetUncorrectedAvgAmp();
        stored[0] = signal.fGetPeakAmp();
        stored[1] = signal.fGetQPAmp();
        stored[2] = signal.fGetAvgAmp();
        storedCorrection = signal.fGetTotalCorrection();
    }
    bool taken = false;
    for (int i = 0; i < 3; ++i)
    {
        values[i] = NOVAL;
        if (!states[i])
            continue;
        switch (eGetUpdate())
        {
        case UPDATE_ALWAYS:
        case UPDATE_PROMPT:
            values[i] = readings[i];
            break;
        case UPDATE_ONLY_IF_LARGER:
            if (bAboveOld(readings[i], old[i], stored[i], storedCorrection))
                values[i] = readings[i];
            break;
        default:
            break;
        }
        taken = taken || values[i] != NOVAL;
    }
    return taken;
}

void CMeasureProcess::UpdateSignal(CSignal* signal, CSignalPath* path,
                                   const __MIDL_IEMIReceiver_0001& measured, const float values[3])
{
    CSession* session = pGetSession();
    float cable = NOVAL;
    float transducer = NOVAL;
    const float total = path->fGetCorrectionAtFreq(measured.dFreq, AMP_DB, cable, transducer,
                                                   session->pGetResources());
    if (eGetUpdate() == UPDATE_PROMPT)
    {
        MEASURE_SKIP_UPDATE question;
        question.pProcess = this;
        question.pSignal = signal;
        question.measuredSignal = measured;
        for (float* amp : {&question.measuredSignal.fPeakAmp, &question.measuredSignal.fQPAmp,
                           &question.measuredSignal.fAvgAmp})
            *amp = fCorrected(*amp, total);
        // No answer keeps the old values.
        m_nSkipUpdate = STATUS_SKIP;
        if (session->bGetProcessAborting())
            CheckEvents(true, true);
        else
            SendToMainWnd(WM_OK_SKIP_PROMPT, 0, reinterpret_cast<LPARAM>(&question));
        if (m_nSkipUpdate.load() == STATUS_SKIP)
            return;
    }
    {
        std::unique_lock lock(SignalLock(*session));
        StoreLevels(*signal, cable, transducer, total, values);
        signal->SetFreq(measured.dFreq);
        signal->SetFreqUncertainty(static_cast<float>(measured.dFreqUncertainty));
        signal->SetRBW(measured.fRBW);
        signal->SetVBW(measured.fVBW);
    }
    // The run itself moves the signal to its measured frequency in the list.
    session->pGetSignalList()->UpdateFrequency(signal);
    PostToMainWnd(WM_SIGNAL_UPDATED, reinterpret_cast<LPARAM>(signal));
}

// The new corrections and values go into the signal. A row is corrected by
// one table: when its corrections change, the detectors that keep their
// value are corrected again with the new ones, so that every level is its
// reading plus the corrections the row stores.
void CMeasureProcess::StoreLevels(CSignal& signal, float cable, float transducer, float total,
                                  const float values[3])
{
    const float before = signal.fGetTotalCorrection();
    const float kept[3] = {signal.fGetUncorrectedPeakAmp(), signal.fGetUncorrectedQPAmp(),
                           signal.fGetUncorrectedAvgAmp()};
    if (cable != NOVAL)
        signal.SetCableCorrection(cable);
    if (transducer != NOVAL)
        signal.SetTransducerCorrection(transducer);
    const float after = signal.fGetTotalCorrection();
    const bool recorrect = after != before;
    float levels[3];
    for (int i = 0; i < 3; ++i)
    {
        if (values[i] != NOVAL)
            levels[i] = fCorrected(values[i], total);
        else if (recorrect && kept[i] != NOVAL)
            levels[i] = fCorrected(kept[i], after);
        else
            levels[i] = NOVAL;
    }
    if (levels[0] != NOVAL)
        signal.SetPeakAmp(levels[0]);
    if (levels[1] != NOVAL)
        signal.SetQPAmp(levels[1]);
    if (levels[2] != NOVAL)
        signal.SetAvgAmp(levels[2]);
}

void CMeasureProcess::Local()
{
    CEMIReceiver* receiver = m_pReceiver;
    if (!receiver || receiver->GetModel() == SIMULATOR_MODEL)
        return;
    if (!receiver->bVerifyHardwareModel())
    {
        const CString model = receiver->GetModel();
        WarningMessage(IDS_WRONG_MODEL, nullptr, model.c_str());
        throw CUserException();
    }
    SendLimitAndAmpCorrection();
    const CString library = receiver->sGetLibrary();
    const int address = static_cast<int>(std::strtol(receiver->GetAddress().c_str(), nullptr, 10));
    if (library == ZRIB_LIBRARY)
    {
        if (!SetDeviceLocal(address, DEVICE_LIBRARY_TRUMO))
            ErrorMessage(IDS_LOCAL_ZRIB_FAILED);
    }
    else if (library == GPIB_LIBRARY)
    {
        if (!SetDeviceLocal(address, DEVICE_LIBRARY_GPIB))
            ErrorMessage(IDS_LOCAL_GPIB_FAILED);
    }
}

void CMeasureProcess::Remote()
{
    if (!m_pReceiver)
        return;
    m_pReceiver->SetCorrection(0);
    m_pReceiver->SetContinuousSweep(0);
}

void CMeasureProcess::SendLimitAndAmpCorrection()
{
    CSession* session = pGetSession();
    CSignalPath* path = session ? session->pGetActivePath() : nullptr;
    if (!path)
        return;
    ReleaseResources();
    session->SendAmpCorrection(path, NOFREQ, NOFREQ);
    std::vector<CString> names;
    session->GetLimitLineNames(names);
    const size_t count = std::min<size_t>(names.size(), LIMIT_LINES_SENT);
    for (size_t i = 0; i < count; ++i)
        if (CLimitLine* line = session->pGetLimitLine(names[i]))
            session->SendLimitLine(line, static_cast<UINT>(i + 1));
    bGetResources();
    if (!m_pReceiver)
        return;
    m_pReceiver->SetMarker(1);
    m_pReceiver->SetCorrection(1);
    m_pReceiver->SetContinuousSweep(1);
}
