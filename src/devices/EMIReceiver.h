#pragma once
// CEMIReceiver: the EMI receiver of the resource library: the automated
// device whose role interface is IEMIReceiver (asset role
// ZELMA_AR_SWANALYZER). It supplies the role operations of CAutoDevice and
// one wrapper a receiver command. Signal paths find it; the processes, the
// main program, the receiver view and the setup wizard command it through the
// wrappers.
//
// Every wrapper first connects the receiver when needed (SystemControl with
// a report) and is of one of four kinds:
//  - reported: not connectable: CUserException; otherwise the driver's
//    status goes through CheckErrors (message 4816 and int 1 on a failure);
//  - asynchronous: as reported, and then waits without limit for the
//    operation's completion (a test's stop ends the wait and the
//    operation: false then, true otherwise); a failing status is reported
//    and not waited for;
//  - yes/no: false when not connectable (after the connect report);
//    otherwise true exactly when the driver answers RCV_S_OK, a failure
//    unreported;
//  - status: not connectable: CUserException; otherwise the driver's status
//    as it is (ValidateState: RCV_E_MEASUNCAL means an uncalibrated
//    measurement).
// A call of the four kinds that finds the connection's asset server ended
// (AS_E_NOSERVER) is made once more over a new connection when the lost one
// may be replaced (devices/ReceiverHold.h): the first use after the end
// reaches the new server even before the end was noticed. Every call is made
// inside a hold (devices/ReceiverHold.h); outside one it is refused.
//
// Stores nothing beyond CAutoDevice's members. Besides them it holds the
// event logging its signal path asked for last; its role interface is its
// connection's. Threads: as CAutoDevice (commands on the holding thread).

#include "devices/AutoDevice.h"
#include "korbelhost/EMIReceiver.h"

#include <atomic>

class CEMIReceiver : public CAutoDevice
{
    DECLARE_DYNCREATE(CEMIReceiver)

public:
    static constexpr WORD CLASS_ID = 48;

    explicit CEMIReceiver(bool basePart = false);
    // The stored members; the copy starts unconnected.
    CEMIReceiver(const CEMIReceiver& other, bool basePart = false);
    // A connection open is cleaned up (IKorbel::Cleanup with cookie 0) and
    // closed.
    ~CEMIReceiver() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // The receiver's lowest and highest frequency from its capabilities
    // (reported); both NOFREQ when it cannot be connected.
    void GetCoveredFreqRange(double& low, double& high) override;

    ZELMAAssetRole eGetRole() const override { return ZELMA_AR_SWANALYZER; }
    std::string_view GetRoleInterfaceID() const override { return IEMIReceiver::IID; }

    // The event logging a signal path asks for, without a connect of its
    // own: sent at once over the connection of the calling thread's hold,
    // else kept and sent at the next hold's first call over a connection
    // that has not sent it (whichever thread's). Any thread.
    void SetEventLogging(bool on);

protected:
    // The event logging asked for, when it was not sent over the connection
    // yet (unreported).
    void ConnectionReady(CDeviceConnection& connection) override;

public:
    // Yes/no.
    bool LogEventMsg(int on);
    bool bVerifyHardwareModel();
    bool bGetFrequencyRange(const CString& input, double& start, double& stop);
    // Reported. The calls that change the receiver's settings (SetCorrection,
    // SendAmpCorrection, ClearAmpCorrection, SetUsePreamp, SetMaxHold,
    // RestoreState, SetState, SetDemod, SetContinuousSweep, Tune, and the
    // asynchronous Setup and Preset) are counted as this program's own
    // changes once they succeeded (nGetOwnChanges).
    void SetCorrection(int on);
    void SetMarker(int on);
    // The caller presets capabilities->sInputs empty.
    void GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities);
    void GetAvailAmpCorrectionPoints(int& count);
    void SendAmpCorrection(const FREQAMP* points, unsigned int count, INTERPOLATION freqScale,
                           AMPUNITS units, __MIDL_IEMIReceiver_0002 correctionSet);
    void ClearAmpCorrection();
    void SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                       INTERPOLATION freqScale, INTERPOLATION ampScale, int limitIndex);
    void SetUsePreamp(int on);
    void SetMaxHold(int on);
    void RestoreState();
    void SaveState();
    void SetState(const __MIDL_IEMIReceiver_0004* state, int flag);
    void GetState(__MIDL_IEMIReceiver_0004* state);
    void GetFreqUncertainty(double start, double stop, float rbw, double& uncertainty);
    void GetSpanUncertainty(double span, double freq, double& uncertainty);
    void IncrementParameter(__MIDL_IEMIReceiver_0004* state, __MIDL_IEMIReceiver_0005 parameter);
    void DecrementParameter(__MIDL_IEMIReceiver_0004* state, __MIDL_IEMIReceiver_0005 parameter);
    void SetDemod(DEMOD demod, float dwellTime);
    void SetContinuousSweep(int on);
    void Tune(double start, double stop);
    // count: the room of amplitudes in, the points read out.
    void GetTrace(float* amplitudes, unsigned int& count);
    void PositionMarker(double freq);
    void GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal);
    // Reported, and ended by a test's stop like an asynchronous call: false
    // then, and the measurement's results are not to be taken.
    bool MeasureSignal(__MIDL_IEMIReceiver_0001* signal, const __MIDL_IEMIReceiver_0004* peak,
                       const __MIDL_IEMIReceiver_0004* quasiPeak,
                       const __MIDL_IEMIReceiver_0004* average);
    // Asynchronous.
    bool Setup();
    bool Preset();
    bool Sweep();
    // Status.
    KSTATUS ValidateState(__MIDL_IEMIReceiver_0004* state, __MIDL_IEMIReceiver_0005* parameter);
    KSTATUS ReceiverInputFromFreq(double start, double stop, CString& input);

protected:
    void CreateProps(bool force) override;

private:
    // The four wrapper kinds; call gets the role interface (and, for the
    // asynchronous kind, the sink's cookie) and returns the driver's status.
    template <class Call> void Reported(Call call);
    // Reported, and counted as a change of this program's.
    template <class Call> void Changing(Call call);
    template <class Call> bool Asynchronous(long callbackId, Call call);
    template <class Call> bool YesNo(Call call);
    template <class Call> KSTATUS Status(Call call);
    // The role interface after connecting; CUserException when not connectable.
    IEMIReceiver& Connected();
    // The role interface of the calling thread's hold's connection.
    IEMIReceiver& Role() const;
    // The event logging asked for, over the connection.
    void SendEventLogging(CDeviceConnection& connection);
    // call on the connected receiver, once more on a new connection when it
    // found the connection's server ended and the connection may be replaced.
    template <class Call> KSTATUS Reaching(Call call);

    // The event logging to send: 1 on, 0 off, -1 none asked for.
    std::atomic<int> m_nEventLogging{-1};
};
