/*
 * Backs the simulator's fault injection and call recording. Three fixed name tables decide which
 * operations exist, which complete asynchronously and which change settings, and each setter
 * rejects a name its table lacks. An injected failure or lost completion lasts until ClearFaults.
 * An injected settings change counts down and fires once, then is removed. All state is read and
 * written under m_mutex.
 */
#include "drivers/CallControl.h"

#include <algorithm>
#include <iterator>

namespace
{
// Matching is exact and case-sensitive by linear search, so a name missing here can have no fault
// injected.
constexpr std::string_view OPERATIONS[] = {
    // IKorbel
    "GetProperty1", "GetProperty2", "SystemControl", "SetProperty1", "Initialize", "Cleanup",
    "Ping", "GetString1", "GetString2", "GetSerialNumber", "Abort",
    // IEMIReceiver
    "LogEventMsg", "SetCorrection", "SetMarker", "GetCapabilities", "VerifyHardwareModel", "Setup",
    "Preset", "GetAvailAmpCorrectionPoints", "SendAmpCorrection", "ClearAmpCorrection",
    "SendLimitLine", "SetUsePreamp", "SetMaxHold", "RestoreState", "SaveState", "SetState",
    "GetState", "GetFreqUncertainty", "GetSpanUncertainty", "ValidateState", "IncrementParameter",
    "DecrementParameter", "SetDemod", "SetContinuousSweep", "Tune", "Sweep", "GetTrace",
    "PositionMarker", "GetSignalAtMarker", "MeasureSignal", "GetFrequencyRange",
    "ReceiverInputFromFreq"};

// Only these four names can be given a lost completion.
constexpr std::string_view ASYNCHRONOUS[] = {"Initialize", "Setup", "Preset", "Sweep"};

constexpr std::string_view SETTINGS_CHANGES[] = {"SetProperty1",
                                                 "Initialize",
                                                 "Cleanup",
                                                 "Setup",
                                                 "Preset",
                                                 "SetCorrection",
                                                 "SendAmpCorrection",
                                                 "ClearAmpCorrection",
                                                 "SetUsePreamp",
                                                 "SetMaxHold",
                                                 "RestoreState",
                                                 "SetState",
                                                 "SetDemod",
                                                 "SetContinuousSweep",
                                                 "Tune"};
} // namespace

bool CCallControl::bIsOperation(std::string_view operation)
{
    return std::find(std::begin(OPERATIONS), std::end(OPERATIONS), operation) !=
           std::end(OPERATIONS);
}

bool CCallControl::bIsAsynchronous(std::string_view operation)
{
    return std::find(std::begin(ASYNCHRONOUS), std::end(ASYNCHRONOUS), operation) !=
           std::end(ASYNCHRONOUS);
}

bool CCallControl::bChangesSettings(std::string_view operation)
{
    return std::find(std::begin(SETTINGS_CHANGES), std::end(SETTINGS_CHANGES), operation) !=
           std::end(SETTINGS_CHANGES);
}

bool CCallControl::SetSettingsChangeAfter(std::string_view operation, unsigned int calls)
{
    // A count of zero is refused because bSettingsChangeDue decrements before it tests. A new
    // count replaces any earlier one for the operation.
    if (!bIsOperation(operation) || calls == 0)
        return false;
    std::lock_guard lock(m_mutex);
    m_settingsChanges.insert_or_assign(std::string(operation), calls);
    return true;
}

bool CCallControl::bSettingsChangeDue(std::string_view operation)
{
    std::lock_guard lock(m_mutex);
    auto it = m_settingsChanges.find(operation);
    // The decrement runs only when an entry exists. Example with calls = 3: the first two calls
    // leave 2 and 1 and return false. The third reaches 0, returns true and erases the entry, so
    // later calls return false.
    if (it == m_settingsChanges.end() || --it->second > 0)
        return false;
    m_settingsChanges.erase(it);
    return true;
}

bool CCallControl::SetFailure(std::string_view operation, KSTATUS status)
{
    if (!bIsOperation(operation))
        return false;
    std::lock_guard lock(m_mutex);
    // The status replaces any earlier one and stays, so every later call of the operation fails
    // with it.
    m_failures.insert_or_assign(std::string(operation), status);
    return true;
}

bool CCallControl::SetLostCompletion(std::string_view operation)
{
    if (!bIsAsynchronous(operation))
        return false;
    std::lock_guard lock(m_mutex);
    m_lostCompletions.emplace(operation);
    return true;
}

// Recording state and the recorded calls are left as they are.
void CCallControl::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
    m_lostCompletions.clear();
    m_settingsChanges.clear();
}

std::optional<KSTATUS> CCallControl::Failure(std::string_view operation) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_failures.find(operation);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

bool CCallControl::bLosesCompletion(std::string_view operation) const
{
    std::lock_guard lock(m_mutex);
    return m_lostCompletions.find(operation) != m_lostCompletions.end();
}

void CCallControl::SetRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    m_bRecording = on;
}

void CCallControl::Record(std::string_view operation, const CString& arguments, KSTATUS status)
{
    std::lock_guard lock(m_mutex);
    if (!m_bRecording)
        return;
    // When full, the oldest call is dropped, so the deque holds the latest MAX_RECORDED_CALLS
    // calls.
    if (m_calls.size() >= ISimulatorControl::MAX_RECORDED_CALLS)
        m_calls.pop_front();
    m_calls.push_back(SimulatorCall{CString(operation), arguments, status});
}

std::vector<SimulatorCall> CCallControl::Calls() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can read it while other threads keep
    // recording.
    return std::vector<SimulatorCall>(m_calls.begin(), m_calls.end());
}

void CCallControl::ClearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}
