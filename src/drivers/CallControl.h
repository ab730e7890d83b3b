#pragma once
// CCallControl: the faults injected into the simulated receiver's calls and
// the recording of its calls (see ISimulatorControl). The simulator asks it
// at the start of every operation whether the operation is to fail, and tells
// it every call's outcome.
//
// Data: a map from operation name to injected status, the set of
// asynchronous operations whose completion is lost, the recording flag and a
// deque of recorded calls capped at ISimulatorControl::MAX_RECORDED_CALLS.
// One mutex of its own guards them all; any thread may call.

#include "drivers/SimulatorControl.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class CCallControl
{
public:
    // True for the name of an IKorbel or IEMIReceiver operation.
    static bool bIsOperation(std::string_view operation);
    // True for Initialize, Setup, Preset and Sweep.
    static bool bIsAsynchronous(std::string_view operation);
    // True for the operations that change the receiver's settings (counted
    // by IStateCount): what sets the state, a switch of the measurement,
    // the corrections, and the set-up, preset, initialisation and cleanup.
    static bool bChangesSettings(std::string_view operation);

    bool SetFailure(std::string_view operation, KSTATUS status);
    bool SetLostCompletion(std::string_view operation);
    bool SetSettingsChangeAfter(std::string_view operation, unsigned int calls);
    // Counts a call of the operation; true when the settings change injected
    // for it is due now (once).
    bool bSettingsChangeDue(std::string_view operation);
    void ClearFaults();
    // The injected status of the operation, if any.
    std::optional<KSTATUS> Failure(std::string_view operation) const;
    bool bLosesCompletion(std::string_view operation) const;

    void SetRecording(bool on);
    void Record(std::string_view operation, const CString& arguments, KSTATUS status);
    std::vector<SimulatorCall> Calls() const;
    void ClearCalls();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, KSTATUS, std::less<>> m_failures;
    std::set<std::string, std::less<>> m_lostCompletions;
    // The calls of the operation still to come before the injected change.
    std::map<std::string, unsigned int, std::less<>> m_settingsChanges;
    bool m_bRecording = false;
    std::deque<SimulatorCall> m_calls;
};
