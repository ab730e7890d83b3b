// sweep_views_png <band.png> <process.png>
// Draws the sweep band view and the sweep process view offscreen into PNG
// files: a test with the signal path "Path 1" (no receiver), the trace
// "Scan", and a sweep "Sweep" writing "Scan" whose band "Band 1" covers
// 150 kHz to 30 MHz on "Path 1" with a dwell time and video averaging.

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/PngCommand.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/CompositeSweepProcessView.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

static int Draw(int, char** argv)
{
    CSession test(false);
    auto* paths = new CTestResourceFolder;
    paths->SetName("Signal Paths");
    test.SetPaths(paths);
    auto* path = new CSignalPath;
    path->SetName("Path 1");
    paths->AddSubNode(path);
    auto* sequence = new CSequence(false);
    test.SetSequence(sequence);
    test.Insert(new CCompositeTrace("Scan", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetName("Sweep");
    sweep->SetOutputTraceName("Scan");
    sweep->SetTraceColor(0x0000FF);
    sweep->SetDescription("Conducted emissions, line L1.");
    sequence->AddSubNode(sweep);
    auto* band = new CBand;
    band->SetName("Band 1");
    sweep->AddSubNode(band);
    band->SetStartFreq(150e3);
    band->SetStopFreq(30e6);
    band->SetPath("Path 1");
    CReceiverState state = band->GetReceiverState(0);
    state.SetUseDwellTime(true);
    state.SetDwellTime(10.0f);
    state.SetNumVideoAvgs(1);
    band->SetReceiverState(0, state);

    CCompositeSweepBandView bandView;
    bandView.DisplayObject(band, &test);
    bandView.resize(480, 620);
    if (!png_command::bWrite(bandView, QString::fromLocal8Bit(argv[1])))
        return 1;
    CCompositeSweepProcessView processView;
    processView.DisplayObject(sweep, &test);
    processView.resize(420, 360);
    if (!png_command::bWrite(processView, QString::fromLocal8Bit(argv[2])))
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<band.png> <process.png>", 2, 2}, Draw);
}
