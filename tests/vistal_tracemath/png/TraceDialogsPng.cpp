// trace_dialogs_png <folder>: the trace math dialog, the add-peaks dialog
// and both views showing a step of a sequence, over a small test with three
// traces and two limit lines, drawn offscreen into <folder>/
// trace_math_dialog.png, add_peaks_dialog.png, trace_math_view.png and
// add_peaks_view.png, to look at.

#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/TraceMathProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "support/LimitLine.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "vistal/ui/report/TraceMathDlg.h"
#include "vistal/ui/report/TraceMathView.h"
#include "vistal/ui/report/TraceToListDlg.h"
#include "vistal/ui/report/TraceToListView.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace
{
// Shows the modal dialog, writes it once it is up, and cancels it.
bool bWriteDialog(CBaseDialog& dialog, const QString& file)
{
    // Stays false if the timer callback never runs or the write fails.
    bool bWritten = false;
    // The zero-delay timer fires once DoModal's event loop is running, so the dialog is laid out
    // before it is written; cancelling from inside the callback ends DoModal.
    QTimer::singleShot(0,
                       [&]
                       {
                           bWritten = png_command::bWrite(dialog, file);
                           dialog.OnCancel();
                       });
    // The dialog's result is ignored; only whether the picture was written counts.
    dialog.DoModal();
    return bWritten;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        // Exit code 2 means a usage error, 1 means the language could not be set or a picture was
        // not written, and 0 means success.
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // An overwrite flag of 0 keeps any platform already set in the environment; the variable must
    // be set before QApplication reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Dialog placements are not kept between pictures.
    ConfigHome config;
    QApplication app(argc, argv);
    // A fixed locale makes the numbers drawn in the pictures independent of the host.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!LexSetLanguage("ENU"))
        return 1;
    CFakeApplication access;
    CSession session(false);
    // The fake application is pointed at this session so code that reaches the session through it
    // sees these traces and lines.
    access.m_pSession = &session;
    for (const char* name : {"Radiated Peak", "Radiated Average", "Conducted L1"})
        session.Insert(new CCompositeTrace(name, 0, TRACETYPE_MEASURED, 0.0, 0.0));
    auto* lines = new CTestResourceFolder;
    lines->SetName("Limit Lines");
    // The limit line folder is given to the session before the two limit lines are inserted.
    session.SetLimitLines(lines);
    for (const char* name : {"EN 55032 Class B", "EN 55032 Class A"})
        session.Insert(new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                      AMP_DBM, 6));
    // The sequence is a sweep that writes "Scan", a trace math step making "Scan - Max" from
    // "Scan" and "Radiated Peak", and an add-peaks step with margins for both limit lines.
    auto* sequence = new CSequence(false);
    session.SetSequence(sequence);
    auto* sweep = new CCompositeSweepProcess;
    sweep->SetName("Sweep");
    sweep->SetOutputTraceName("Scan");
    sequence->AddSubNode(sweep);
    auto* math = new CTraceMathProcess;
    math->SetName("Trace Operations");
    math->SetCreateMaxTrace(true);
    math->SetMaxTraceName("Scan - Max");
    CTraceMathProcess::CNameVector hold;
    hold.push_back("Scan");
    hold.push_back("Radiated Peak");
    math->SetMinMaxTraceNames(hold);
    sequence->AddSubNode(math);
    auto* addPeaks = new CTraceToRosteless;
    addPeaks->SetName("Add Peaks to List");
    addPeaks->SetLimitMargin(
        {CLimitMargin("EN 55032 Class A", true, -6), CLimitMargin("EN 55032 Class B", true, -3)});
    addPeaks->SetLimitLine("EN 55032 Class B");
    addPeaks->SetUseMargin(true);
    sequence->AddSubNode(addPeaks);

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Each write is the left operand of the &&, so every picture is still tried after an earlier
    // failure.
    bool bWritten = true;

    CTraceMathProcess interactiveMath;
    // The dialogs get steps that belong to no sequence; the views below show the steps inside the
    // sequence.
    CTraceMathDlg mathDialog(&session, interactiveMath, nullptr);
    bWritten = bWriteDialog(mathDialog, folder.filePath("trace_math_dialog.png")) && bWritten;

    CTraceToRosteless interactivePeaks;
    CTraceToListDlg peaksDialog(&session, interactivePeaks, nullptr);
    bWritten = bWriteDialog(peaksDialog, folder.filePath("add_peaks_dialog.png")) && bWritten;

    CTraceMathView mathView;
    // The views are never shown; resize only fixes the size of the picture.
    mathView.resize(640, 420);
    mathView.DisplayObject(math, &session);
    bWritten = png_command::bWrite(mathView, folder.filePath("trace_math_view.png")) && bWritten;

    CTraceToListView peaksView;
    peaksView.resize(640, 360);
    peaksView.DisplayObject(addPeaks, &session);
    bWritten = png_command::bWrite(peaksView, folder.filePath("add_peaks_view.png")) && bWritten;
    return bWritten ? 0 : 1;
}
