// sweep_dlg_png <range.png> <settings.png>
// Draws both pages of the sweep dialog offscreen into PNG files: a test with
// the signal path "Path 1" (no receiver) and two traces, and an interactive
// sweep over 30 to 300 MHz writing "Scan". The uncalibrated warning is shown
// on both pages so that its highlight is in the pictures.

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/PngCommand.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "vistal/ui/sweep/SweepPageSettings.h"

#include <QApplication>
#include <QPixmap>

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
    test.SetSequence(new CSequence(false));
    test.Insert(new CCompositeTrace("Scan", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    test.Insert(new CCompositeTrace("Ambient", 0x008000, TRACETYPE_MAX, 0.0, 0.0));
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetOutputTraceName("Scan");
    sweep->SetTraceColor(0x0000FF);
    test.SetInteractiveCompositeSweep(sweep);
    sweep->GetDefaultBand().SetStartFreq(30e6);
    sweep->GetDefaultBand().SetStopFreq(300e6);

    CSweepDlg2 dialog(&test, *sweep, nullptr, "", 0);
    dialog.Create();
    // At the size the sheet first opens with.
    dialog.show();
    dialog.GetRangePage().ShowMeasUnCal(true);
    if (!png_command::bWrite(dialog, QString::fromLocal8Bit(argv[1])))
        return 1;
    dialog.SetActivePage(1);
    dialog.GetSettingsPage().ShowMeasUnCal(true);
    if (!png_command::bWrite(dialog, QString::fromLocal8Bit(argv[2])))
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<range.png> <settings.png>", 2, 2}, Draw);
}
