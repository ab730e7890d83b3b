// measure_dlg_png <folder>
// Draws the three pages of the measure sheet and the measure band view
// offscreen into select.png, each_signal.png, receiver.png and band.png in
// the folder: a test with the signal path "Path 1" (no receiver) and its
// interactive measure, the selection range 30 to 300 MHz, and a band of 30
// to 1000 MHz on "Path 1".

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/FreqRange.h"
#include "testsupport/PngCommand.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/measure/MeasureDlg.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

static int Draw(int, char** argv)
{
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    CSession test(false);
    auto* paths = new CTestResourceFolder;
    paths->SetName("Signal Paths");
    test.SetPaths(paths);
    auto* path = new CSignalPath;
    path->SetName("Path 1");
    paths->AddSubNode(path);
    test.SetSequence(new CSequence(false));
    CMeasureProcess* process = CMeasureDlg::pEnsureProcess(&test);
    process->SetFreqRange(CFreqRange(30e6, 300e6));
    process->SetPromptMessage("Connect the probe to the next cable.");

    CMeasureDlg sheet(&test, nullptr, "", 0);
    sheet.Create();
    sheet.resize(540, 420);
    sheet.show();
    const char* pages[] = {"select.png", "each_signal.png", "receiver.png"};
    for (int n = 0; n < 3; ++n)
    {
        sheet.SetActivePage(n);
        if (!png_command::bWrite(sheet, folder.filePath(QString::fromLatin1(pages[n]))))
            return 1;
    }

    CBand band;
    band.SetName("Band 1");
    band.SetStartFreq(30e6);
    band.SetStopFreq(1000e6);
    band.SetPath("Path 1");
    CMeasureBandView view;
    view.DisplayObject(&band, &test);
    view.resize(460, 520);
    view.show();
    return png_command::bWrite(view, folder.filePath(QStringLiteral("band.png"))) ? 0 : 1;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 1}, Draw);
}
