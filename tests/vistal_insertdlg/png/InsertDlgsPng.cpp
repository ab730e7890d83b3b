// insert_dlgs_png <folder>: draws offscreen, to look at, the insert signals
// dialog filled in with both series in MHz (insert_signals.png) and the
// resweep dialog on a test with two traces and a sequence of two sweeps
// (resweep.png), and the single-page sweep dialog over 30 to 300 MHz on the
// signal path "Path 1" without a receiver (single_sweep.png), and the
// interactive measure dialog on that path with the peak and quasi-peak
// detectors (interactive_measure.png).

#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/measure/InteractiveMeasureDlg.h"
#include "vistal/ui/signallist/InsertSignalsDlg.h"
#include "vistal/ui/sweep/ResweepDlg.h"
#include "vistal/ui/sweep/SweepDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
QString g_folder;
int g_failures = 0;

// Writes the widget as name plus ".png" into g_folder. A failed write is counted, not fatal, so
// the remaining dialogs are still drawn.
void Save(QWidget& widget, const char* name)
{
    if (!png_command::bWrite(widget, QDir(g_folder).filePath(QString::fromLatin1(name) + ".png")))
        ++g_failures;
}

// Runs a modal dialog (through run, or DoModal), fills it once it is open,
// draws it, then closes it.
template <class Dialog>
void SaveOpen(Dialog& dialog, const char* name, std::function<void()> fill,
              std::function<int()> run = nullptr)
{
    // A zero-delay single shot fires only once the modal loop below is running, so fill works on
    // the shown dialog; reject then ends that loop and lets run or DoModal return. The lambda
    // holds dialog by reference and name as a pointer, so both must outlive the modal call, as the
    // callers' locals and literals do.
    QTimer::singleShot(0, &dialog,
                       [&dialog, name, fill]
                       {
                           fill();
                           Save(dialog, name);
                           dialog.reject();
                       });
    if (run)
        run();
    else
        dialog.DoModal();
}

void SaveInsertSignals()
{
    CInsertSignalsDlg dialog;
    SaveOpen(dialog, "insert_signals",
             [&dialog]
             {
                 using Dlg = CInsertSignalsDlg;
                 // Controls are found by object name, which is the decimal text of their control
                 // id.
                 for (int id : {Dlg::IDC_NARROWBAND, Dlg::IDC_BROADBAND})
                     dialog.findChild<QAbstractButton*>(QString::number(id))->setChecked(true);
                 // Fundamental 100 with 3 harmonics, and a 30 to 31 range in 0.1 steps, all read
                 // in MHz because main set that frequency unit.
                 const std::pair<int, const char*> entries[] = {
                     {Dlg::IDC_FUNDAMENTAL, "100"}, {Dlg::IDC_HARMONICS, "3"},
                     {Dlg::IDC_UNCERTAINTY, "0.1"}, {Dlg::IDC_START, "30"},
                     {Dlg::IDC_STOP, "31"},         {Dlg::IDC_STEP, "0.1"}};
                 for (const auto& [id, text] : entries)
                     dialog.findChild<QLineEdit*>(QString::number(id))->setText(text);
             });
}
void SaveResweep(CSession& test)
{
    // A fresh sequence of two named quasi-peak sweeps, plus two traces, gives the resweep dialog
    // something to list.
    test.SetSequence(new CSequence(false));
    for (const char* name : {"Pre-scan", "Final sweep"})
    {
        auto* sweep = new CCompositeSweepProcess;
        sweep->SetName(name);
        sweep->SetDetector(DETECTOR_QUASI_PEAK);
        test.pGetSequence()->AddSubNode(sweep);
    }
    test.Insert(new CCompositeTrace("Scan", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    test.Insert(new CCompositeTrace("Ambient", 0x008000, TRACETYPE_MAX, 0.0, 0.0));
    // The dialog is given no test here; main has already made this session the application's.
    CResweepDlg dialog;
    SaveOpen(dialog, "resweep", [] {});
}
void SaveSingleSweep(CSession& test)
{
    // The path folder and "Path 1" stay in the session, and SaveInteractiveMeasure's band names
    // that path, so this step must come first.
    auto* paths = new CTestResourceFolder;
    paths->SetName("Signal Paths");
    test.SetPaths(paths);
    auto* path = new CSignalPath;
    path->SetName("Path 1");
    paths->AddSubNode(path);
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetOutputTraceName("Scan");
    test.SetInteractiveCompositeSweep(sweep);
    // 30e6 and 300e6 Hz give the 30 to 300 MHz band, set on the process's default band after the
    // test holds the process.
    sweep->GetDefaultBand().SetStartFreq(30e6);
    sweep->GetDefaultBand().SetStopFreq(300e6);
    CSweepDlg dialog;
    // The dialog is loaded from the test before it opens, and widened so the single page is drawn
    // whole.
    dialog.Load(&test);
    dialog.resize(900, 480);
    SaveOpen(dialog, "single_sweep", [] {});
}
void SaveInteractiveMeasure(CSession& test)
{
    auto* measure = new CMeasureProcess;
    test.SetInteractiveMeasure(measure);
    CBand& band = measure->GetDefaultBand();
    // This names the path that SaveSingleSweep added to the same session.
    band.SetPath("Path 1");
    // Receiver states 0 and 1 are switched on; the header names them as the peak and quasi-peak
    // detectors.
    band.SetReceiverStateEnabled(0, true);
    band.SetReceiverStateEnabled(1, true);
    CInteractiveMeasureDlg dialog;
    // The run callback makes DisplayObject, given the test, open the dialog in place of DoModal.
    SaveOpen(
        dialog, "interactive_measure", [] {}, [&] { return dialog.DisplayObject(&test); });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: insert_dlgs_png <folder>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The English texts are loaded before any dialog is built. If they cannot be read, nothing is
    // drawn and the exit code is 1.
    if (!LexSetLanguage("ENU"))
    {
        std::fprintf(stderr, "the English texts cannot be read\n");
        return 1;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    CFakeApplication application;
    application.m_options.m_eFreqUnit = FREQ_MHZ;
    CSession test(false);
    application.m_pSession = &test;
    // The resweep, single sweep and measure steps share this session in this order, each adding to
    // what the earlier ones left.
    SaveInsertSignals();
    SaveResweep(test);
    SaveSingleSweep(test);
    SaveInteractiveMeasure(test);
    // The session is cleared here because test, declared after application, is destroyed first.
    // The application then never points at a destroyed session.
    application.m_pSession = nullptr;
    // Any failed PNG write makes the exit code 1.
    return g_failures == 0 ? 0 : 1;
}
