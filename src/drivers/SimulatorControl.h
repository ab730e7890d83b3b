#pragma once
// ISimulatorControl: what a test controls of the simulated receiver beyond
// the driver interfaces: injected faults and a recording of the calls. The
// simulator's driver object answers ISimulatorControl::IID in
// QueryInterface; a real driver does not.
//
// Operations are named as in IKorbel and IEMIReceiver ("Sweep",
// "ValidateState", ...). May be called from any thread.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <string_view>
#include <vector>

// One recorded call: the operation, its arguments as text, its status.
struct SimulatorCall
{
    CString sOperation;
    CString sArguments;
    KSTATUS status = 0;
};

class ISimulatorControl
{
public:
    static constexpr std::string_view IID = "ZRSimulatorControl";

    virtual ~ISimulatorControl() = default;

    // From now on every call of the operation returns status and does nothing
    // else (an asynchronous one sends no completion). False, and nothing
    // changed, for a name that is no operation of the driver.
    virtual bool SetFailure(std::string_view operation, KSTATUS status) = 0;
    // From now on the asynchronous operation (Initialize, Setup, Preset or
    // Sweep) does its work and succeeds, but its completion never comes.
    // False for any other name.
    virtual bool SetLostCompletion(std::string_view operation) = 0;
    // From now on, right after the calls-th call of the operation from now,
    // the receiver's settings change once as another program would change
    // them: they are preset, and the change is counted (IStateCount). False
    // for a name that is no operation, or calls 0.
    virtual bool SetSettingsChangeAfter(std::string_view operation, unsigned int calls) = 0;
    // Ends every injected fault.
    virtual void ClearFaults() = 0;

    // Recording is off at first. While on, every IKorbel and IEMIReceiver
    // call is recorded in call order, at most MAX_RECORDED_CALLS (the oldest
    // are dropped).
    static constexpr size_t MAX_RECORDED_CALLS = 10000;
    virtual void SetRecording(bool on) = 0;
    virtual std::vector<SimulatorCall> GetRecordedCalls() const = 0;
    virtual void ClearRecordedCalls() = 0;
};
