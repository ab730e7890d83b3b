/*
 * Wraps a second IEMIReceiver held by reference and passes every call straight to it with the same
 * arguments, returning its status unchanged. GetCapabilities is the one method that alters
 * anything: it lets the wrapped driver fill the structure, then clears the preamp flag in it. The
 * wrapper keeps no state of its own, so every setting made through it, such as a receiver state, a
 * correction or the preamp choice, lands in the wrapped driver.
 */
#pragma once
// A receiver driver that answers as the simulated receiver it wraps, except
// that its capabilities say it has no pre-amplifier: for the tests of what
// the sweep dialog shows for such a receiver. The wrapped driver must
// outlive it.

#include "korbelhost/EMIReceiver.h"

class NoPreampReceiver : public IEMIReceiver
{
public:
    explicit NoPreampReceiver(IEMIReceiver& inner) : m(inner) {}

    // The wrapped driver answers first and the flag is cleared afterwards, so the change holds
    // whatever that driver wrote. It is cleared even when the returned status is a failure. A null
    // pointer is handed on and then left alone, and the wrapped driver's status is returned as is.
    KSTATUS GetCapabilities(__MIDL_IEMIReceiver_0003* c) override
    {
        const KSTATUS status = m.GetCapabilities(c);
        if (c)
            c->bHasPreamp = 0;
        return status;
    }

    KSTATUS LogEventMsg(int on) override { return m.LogEventMsg(on); }
    KSTATUS SetCorrection(int on) override { return m.SetCorrection(on); }
    KSTATUS SetMarker(int on) override { return m.SetMarker(on); }
    KSTATUS VerifyHardwareModel() override { return m.VerifyHardwareModel(); }
    KSTATUS Setup(long cookie) override { return m.Setup(cookie); }
    KSTATUS Preset(long cookie) override { return m.Preset(cookie); }
    KSTATUS GetAvailAmpCorrectionPoints(int& n) override
    {
        return m.GetAvailAmpCorrectionPoints(n);
    }
    KSTATUS SendAmpCorrection(const FREQAMP* p, unsigned int n, INTERPOLATION f, AMPUNITS u,
                              __MIDL_IEMIReceiver_0002 set) override
    {
        return m.SendAmpCorrection(p, n, f, u, set);
    }
    KSTATUS ClearAmpCorrection() override { return m.ClearAmpCorrection(); }
    KSTATUS SendLimitLine(const FREQAMPSEGMENT* s, int n, int margin, INTERPOLATION f,
                          INTERPOLATION a, int index) override
    {
        return m.SendLimitLine(s, n, margin, f, a, index);
    }
    // Forwarded like the rest: a caller that turns the preamp on anyway still reaches the wrapped
    // driver, since only the reported capability differs.
    KSTATUS SetUsePreamp(int on) override { return m.SetUsePreamp(on); }
    KSTATUS SetMaxHold(int on) override { return m.SetMaxHold(on); }
    KSTATUS RestoreState() override { return m.RestoreState(); }
    KSTATUS SaveState() override { return m.SaveState(); }
    KSTATUS SetState(const __MIDL_IEMIReceiver_0004* s, int flag) override
    {
        return m.SetState(s, flag);
    }
    KSTATUS GetState(__MIDL_IEMIReceiver_0004* s) override { return m.GetState(s); }
    KSTATUS GetFreqUncertainty(double a, double b, float rbw, double& u) override
    {
        return m.GetFreqUncertainty(a, b, rbw, u);
    }
    KSTATUS GetSpanUncertainty(double span, double f, double& u) override
    {
        return m.GetSpanUncertainty(span, f, u);
    }
    KSTATUS ValidateState(__MIDL_IEMIReceiver_0004* s, __MIDL_IEMIReceiver_0005* p) override
    {
        return m.ValidateState(s, p);
    }
    KSTATUS IncrementParameter(__MIDL_IEMIReceiver_0004* s, __MIDL_IEMIReceiver_0005 p) override
    {
        return m.IncrementParameter(s, p);
    }
    KSTATUS DecrementParameter(__MIDL_IEMIReceiver_0004* s, __MIDL_IEMIReceiver_0005 p) override
    {
        return m.DecrementParameter(s, p);
    }
    KSTATUS SetDemod(DEMOD d, float dwell) override { return m.SetDemod(d, dwell); }
    KSTATUS SetContinuousSweep(int on) override { return m.SetContinuousSweep(on); }
    KSTATUS Tune(double a, double b) override { return m.Tune(a, b); }
    KSTATUS Sweep(long cookie) override { return m.Sweep(cookie); }
    KSTATUS GetTrace(float* amps, unsigned int& n) override { return m.GetTrace(amps, n); }
    KSTATUS PositionMarker(double f) override { return m.PositionMarker(f); }
    KSTATUS GetSignalAtMarker(__MIDL_IEMIReceiver_0001* s) override
    {
        return m.GetSignalAtMarker(s);
    }
    KSTATUS MeasureSignal(__MIDL_IEMIReceiver_0001* s, const __MIDL_IEMIReceiver_0004* pk,
                          const __MIDL_IEMIReceiver_0004* qp,
                          const __MIDL_IEMIReceiver_0004* av) override
    {
        return m.MeasureSignal(s, pk, qp, av);
    }
    KSTATUS GetFrequencyRange(const CString& input, double& a, double& b) override
    {
        return m.GetFrequencyRange(input, a, b);
    }
    KSTATUS ReceiverInputFromFreq(double a, double b, CString& input) override
    {
        return m.ReceiverInputFromFreq(a, b, input);
    }

private:
    // Held by reference, not owned: the wrapped driver is never deleted here. The reference member
    // leaves the wrapper without copy assignment, so it stays bound to one driver for its whole
    // life.
    IEMIReceiver& m;
};
