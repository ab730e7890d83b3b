#pragma once
// The test most sweep tests, pictures and benchmarks start from: the signal
// path "Path 1" (type 368) holding the simulated receiver "Rx", and a
// sequence with one sweep process "Sweep" writing the trace "Scan". The
// session owns everything made here; the pointers stay valid while it lives.
// Header-only, so every binary that already links the sweep library can use
// it without another test-support library.

#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "korbelhost/SimulatorDriver.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"

namespace simulated_sweep
{
struct Parts
{
    CEMIReceiver* pReceiver = nullptr;
    CSequence* pSequence = nullptr;
    CCompositeSweepProcess* pSweep = nullptr;
};

// Gives test its signal-path folder with "Path 1" and the receiver, and its
// sequence with the sweep process (no band yet).
inline Parts Build(CSession& test)
{
    Parts parts;
    auto* paths = new CTestResourceFolder;
    paths->SetName("Signal Paths");
    test.SetPaths(paths);
    auto* path = new CSignalPath;
    path->SetName("Path 1");
    path->SetType(368);
    parts.pReceiver = new CEMIReceiver;
    parts.pReceiver->SetName("Rx");
    parts.pReceiver->SetType(CDevice::TYPE_RECEIVER);
    parts.pReceiver->SetDriverID(simulator_driver::CLSID);
    parts.pReceiver->SetDriverFileName(simulator_driver::FILE_NAME);
    path->CFolder::AddSubNode(parts.pReceiver);
    paths->AddSubNode(path);

    parts.pSequence = new CSequence(false);
    test.SetSequence(parts.pSequence);
    parts.pSweep = new CCompositeSweepProcess;
    parts.pSweep->SetName("Sweep");
    parts.pSweep->SetOutputTraceName("Scan");
    parts.pSequence->AddSubNode(parts.pSweep);
    return parts;
}

// Adds the band "Band 1" over [startHz, stopHz] on "Path 1" to sweep.
inline CBand* AddBand(CCompositeSweepProcess& sweep, double startHz, double stopHz)
{
    auto* band = new CBand;
    band->SetName("Band 1");
    sweep.AddSubNode(band);
    band->SetStartFreq(startHz);
    band->SetStopFreq(stopHz);
    band->SetPath("Path 1");
    return band;
}
} // namespace simulated_sweep
