/*
 * Wraps each command of the IEMIReceiver role interface for the receiver device. Connected runs
 * SystemControl and returns Role, the interface of the calling thread's connection. Reaching makes
 * a call through it and repeats it once over a new connection when the status is AS_E_NOSERVER and
 * bDropLostConnection allows it. Reported, Changing, YesNo, Status and Asynchronous build the
 * wrapper kinds on these, and Changing adds CountOwnChange. The event logging asked for is kept in
 * an atomic and sent over the caller's connection at once, or later from ConnectionReady, while
 * each connection remembers the value it last sent.
 */
#include "devices/EMIReceiver.h"

#include "devices/DeviceConnection.h"
#include "persist/Exception.h"
#include "units/NoValueMarks.h"

IMPLEMENT_DYNCREATE(CEMIReceiver, CAutoDevice)

CEMIReceiver::CEMIReceiver(bool basePart) : CAutoDevice(true)
{
    // As in the folder classes, only a complete object runs InitPersistence and CreateProps; the
    // base gets true.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CEMIReceiver::CEMIReceiver(const CEMIReceiver& other, bool basePart) : CAutoDevice(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CEMIReceiver::~CEMIReceiver()
{
    // No hold: nothing else of this program uses a device that goes away
    // (a run's gate keeps the test's devices while it runs). Another
    // program's control refuses the clean-up at the server; its status is
    // not asked.
    CloseForGood(true);
}

void CEMIReceiver::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CAutoDevice::CreateProps(true);
}

CTreeNode* CEMIReceiver::pClone() const
{
    return new CEMIReceiver(*this, false);
}

void CEMIReceiver::SetEventLogging(bool on)
{
    // No hold of its own: it never connects (a lookup of a path's receiver
    // is no use of it; the setting goes out with the next hold's call), and
    // it sends only over a connection the calling thread's hold has. It
    // changes no setting a measurement depends on.
    m_nEventLogging = on ? 1 : 0;
    // Null when the calling thread has no connection; the value then waits for ConnectionReady.
    if (CDeviceConnection* connection = pConnectionHere())
        SendEventLogging(*connection);
}

void CEMIReceiver::ConnectionReady(CDeviceConnection& connection)
{
    SendEventLogging(connection);
}

void CEMIReceiver::SendEventLogging(CDeviceConnection& connection)
{
    const int logging = m_nEventLogging.load();
    // Nothing is sent while none was asked for (-1), when this connection already sent the same
    // value, or when it has no role interface. Example: after 1 was sent, SetEventLogging(true)
    // sends nothing and SetEventLogging(false) sends 0.
    if (logging < 0 || logging == connection.nGetLoggingSent() || !connection.pGetRole())
        return;
    // The driver's status is not looked at, and the value is marked as sent either way.
    static_cast<IEMIReceiver*>(connection.pGetRole())->LogEventMsg(logging);
    connection.SetLoggingSent(logging);
}

void CEMIReceiver::GetCoveredFreqRange(double& low, double& high)
{
    // Both are set to NOFREQ first, so an early return leaves no stale values.
    low = high = NOFREQ;
    if (!SystemControl(-1, true))
        return;
    __MIDL_IEMIReceiver_0003 capabilities;
    CheckErrors(Role().GetCapabilities(&capabilities));
    low = capabilities.dLowFreq;
    high = capabilities.dHighFreq;
}

// The wrapper kinds

IEMIReceiver& CEMIReceiver::Connected()
{
    // A false result from SystemControl becomes CUserException, which the reported and status
    // kinds pass on.
    if (!SystemControl(-1, true))
        throw CUserException();
    return Role();
}

IEMIReceiver& CEMIReceiver::Role() const
{
    // In this file it is used only after SystemControl succeeded.
    return *static_cast<IEMIReceiver*>(pGetRole());
}

template <class Call> KSTATUS CEMIReceiver::Reaching(Call call)
{
    // Connected is evaluated anew for each call, so the repeat goes through the replacement
    // connection; the status of a failing repeat is returned as it is.
    const KSTATUS status = call(Connected());
    if (status == AS_E_NOSERVER && bDropLostConnection())
        return call(Connected());
    return status;
}

template <class Call> void CEMIReceiver::Reported(Call call)
{
    CheckErrors(Reaching(call));
}

template <class Call> void CEMIReceiver::Changing(Call call)
{
    Reported(call);
    // Counted only once Reported has returned.
    CountOwnChange();
}

template <class Call> bool CEMIReceiver::Asynchronous(long callbackId, Call call)
{
    // The receiver's interface is taken at each try: a try that found the
    // server ended connects anew.
    Connected();
    return RunAsync(callbackId, WAIT_FOREVER, [&](long cookie) { return call(Role(), cookie); });
}

template <class Call> bool CEMIReceiver::YesNo(Call call)
{
    // Unlike Connected, a failed connect gives false instead of throwing.
    if (!SystemControl(-1, true))
        return false;
    KSTATUS status = call(Role());
    // The repeat needs a fresh connect too; if that fails, the status stays AS_E_NOSERVER and the
    // answer is false.
    if (status == AS_E_NOSERVER && bDropLostConnection() && SystemControl(-1, true))
        status = call(Role());
    return status == RCV_S_OK;
}

template <class Call> KSTATUS CEMIReceiver::Status(Call call)
{
    return Reaching(call);
}

// Yes/no

bool CEMIReceiver::LogEventMsg(int on)
{
    return YesNo([&](IEMIReceiver& r) { return r.LogEventMsg(on); });
}

bool CEMIReceiver::bVerifyHardwareModel()
{
    return YesNo([](IEMIReceiver& r) { return r.VerifyHardwareModel(); });
}

bool CEMIReceiver::bGetFrequencyRange(const CString& input, double& start, double& stop)
{
    return YesNo([&](IEMIReceiver& r) { return r.GetFrequencyRange(input, start, stop); });
}

// Reported

void CEMIReceiver::SetCorrection(int on)
{
    Changing([&](IEMIReceiver& r) { return r.SetCorrection(on); });
}

void CEMIReceiver::SetMarker(int on)
{
    // Reported only: moving the marker is not counted as a settings change.
    Reported([&](IEMIReceiver& r) { return r.SetMarker(on); });
}

void CEMIReceiver::GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities)
{
    Reported([&](IEMIReceiver& r) { return r.GetCapabilities(capabilities); });
}

void CEMIReceiver::GetAvailAmpCorrectionPoints(int& count)
{
    Reported([&](IEMIReceiver& r) { return r.GetAvailAmpCorrectionPoints(count); });
}

void CEMIReceiver::SendAmpCorrection(const FREQAMP* points, unsigned int count,
                                     INTERPOLATION freqScale, AMPUNITS units,
                                     __MIDL_IEMIReceiver_0002 correctionSet)
{
    Changing([&](IEMIReceiver& r)
             { return r.SendAmpCorrection(points, count, freqScale, units, correctionSet); });
}

void CEMIReceiver::ClearAmpCorrection()
{
    Changing([](IEMIReceiver& r) { return r.ClearAmpCorrection(); });
}

void CEMIReceiver::SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                                 INTERPOLATION freqScale, INTERPOLATION ampScale, int limitIndex)
{
    Reported([&](IEMIReceiver& r)
             { return r.SendLimitLine(segments, count, margin, freqScale, ampScale, limitIndex); });
}

void CEMIReceiver::SetUsePreamp(int on)
{
    Changing([&](IEMIReceiver& r) { return r.SetUsePreamp(on); });
}

void CEMIReceiver::SetMaxHold(int on)
{
    Changing([&](IEMIReceiver& r) { return r.SetMaxHold(on); });
}

void CEMIReceiver::RestoreState()
{
    Changing([](IEMIReceiver& r) { return r.RestoreState(); });
}

void CEMIReceiver::SaveState()
{
    // Saving the state is not counted, while RestoreState, which changes the receiver, is.
    Reported([](IEMIReceiver& r) { return r.SaveState(); });
}

void CEMIReceiver::SetState(const __MIDL_IEMIReceiver_0004* state, int flag)
{
    Changing([&](IEMIReceiver& r) { return r.SetState(state, flag); });
}

void CEMIReceiver::GetState(__MIDL_IEMIReceiver_0004* state)
{
    Reported([&](IEMIReceiver& r) { return r.GetState(state); });
}

void CEMIReceiver::GetFreqUncertainty(double start, double stop, float rbw, double& uncertainty)
{
    Reported([&](IEMIReceiver& r) { return r.GetFreqUncertainty(start, stop, rbw, uncertainty); });
}

void CEMIReceiver::GetSpanUncertainty(double span, double freq, double& uncertainty)
{
    Reported([&](IEMIReceiver& r) { return r.GetSpanUncertainty(span, freq, uncertainty); });
}

void CEMIReceiver::IncrementParameter(__MIDL_IEMIReceiver_0004* state,
                                      __MIDL_IEMIReceiver_0005 parameter)
{
    Reported([&](IEMIReceiver& r) { return r.IncrementParameter(state, parameter); });
}

void CEMIReceiver::DecrementParameter(__MIDL_IEMIReceiver_0004* state,
                                      __MIDL_IEMIReceiver_0005 parameter)
{
    Reported([&](IEMIReceiver& r) { return r.DecrementParameter(state, parameter); });
}

void CEMIReceiver::SetDemod(DEMOD demod, float dwellTime)
{
    Changing([&](IEMIReceiver& r) { return r.SetDemod(demod, dwellTime); });
}

void CEMIReceiver::SetContinuousSweep(int on)
{
    Changing([&](IEMIReceiver& r) { return r.SetContinuousSweep(on); });
}

void CEMIReceiver::Tune(double start, double stop)
{
    Changing([&](IEMIReceiver& r) { return r.Tune(start, stop); });
}

void CEMIReceiver::GetTrace(float* amplitudes, unsigned int& count)
{
    Reported([&](IEMIReceiver& r) { return r.GetTrace(amplitudes, count); });
}

void CEMIReceiver::PositionMarker(double freq)
{
    Reported([&](IEMIReceiver& r) { return r.PositionMarker(freq); });
}

void CEMIReceiver::GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal)
{
    Reported([&](IEMIReceiver& r) { return r.GetSignalAtMarker(signal); });
}

bool CEMIReceiver::MeasureSignal(__MIDL_IEMIReceiver_0001* signal,
                                 const __MIDL_IEMIReceiver_0004* peak,
                                 const __MIDL_IEMIReceiver_0004* quasiPeak,
                                 const __MIDL_IEMIReceiver_0004* average)
{
    // Connected is called before the interruptible run, so a connect failure throws at once and
    // the run makes only the driver call.
    IEMIReceiver& receiver = Connected();
    const std::optional<KSTATUS> status =
        RunInterruptible([&receiver, signal, peak, quasiPeak, average]
                         { return receiver.MeasureSignal(signal, peak, quasiPeak, average); });
    // An empty result means a test's stop ended the run; the status is then not checked and the
    // outputs are not to be read.
    if (!status)
        return false;
    CheckErrors(*status);
    return true;
}

// Asynchronous

bool CEMIReceiver::Setup()
{
    const bool done =
        Asynchronous(RCV_CB_SETUP, [](IEMIReceiver& r, long cookie) { return r.Setup(cookie); });
    // Counted whichever way the wait ended, once Asynchronous has returned without throwing.
    CountOwnChange();
    return done;
}

bool CEMIReceiver::Preset()
{
    const bool done =
        Asynchronous(RCV_CB_PRESET, [](IEMIReceiver& r, long cookie) { return r.Preset(cookie); });
    CountOwnChange();
    return done;
}

bool CEMIReceiver::Sweep()
{
    // A sweep is not counted as a settings change.
    return Asynchronous(RCV_CB_SWEEP, [](IEMIReceiver& r, long cookie) { return r.Sweep(cookie); });
}

// Status

KSTATUS CEMIReceiver::ValidateState(__MIDL_IEMIReceiver_0004* state,
                                    __MIDL_IEMIReceiver_0005* parameter)
{
    // The status is returned unchecked, and the caller decides what it means.
    return Status([&](IEMIReceiver& r) { return r.ValidateState(state, parameter); });
}

KSTATUS CEMIReceiver::ReceiverInputFromFreq(double start, double stop, CString& input)
{
    return Status([&](IEMIReceiver& r) { return r.ReceiverInputFromFreq(start, stop, input); });
}
