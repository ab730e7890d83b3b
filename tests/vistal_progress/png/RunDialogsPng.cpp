// run_dialogs_png <folder>: the sweep's test-in-progress dialog while the
// sweep runs (Pause and Abort on), the signal measurement prompt with its
// buttons on, the OK/Skip question in GHz and the left-out signals notice,
// drawn offscreen into test_in_progress.png, measurement_prompt.png,
// ok_skip.png and unmeasured_signals.png in the folder, to look at.

#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/FreqRange.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/ui/run/OkSkipDlg.h"
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "vistal/ui/run/UnMeasuredSignalsDlg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Shows the widget before drawing it, then returns whether the PNG named after it could be written
// in the folder.
bool Save(QWidget& widget, const QDir& folder, const char* name)
{
    widget.show();
    return png_command::bWrite(widget, folder.filePath(QString(name) + ".png"));
}
} // namespace

// Takes the folder from argv[1] and draws four dialogs in turn into it. Because each Save comes
// before "&& ok", a failed write never skips the later dialogs. Returns 0 only when all four were
// written, else 1.
static int Draw(int, char** argv)
{
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    CFakeApplication access;
    // Declared before every dialog below, so the session outlives the stack-held OK/Skip and
    // notice dialogs.
    CSession test;
    access.m_pSession = &test;
    bool ok = true;

    using D = CTestInProgressDlg;
    auto* progress =
        new D(D::IDS_SWEEP_CAPTION, D::IDS_SWEEP_TITLE, D::IDS_SWEEP_MESSAGE, D::PLACEMENT_SWEEP);
    progress->Create(D::TEMPLATE);
    progress->InitButtons();
    ok = Save(*progress, folder, "test_in_progress") && ok;
    delete progress;

    CMeasureProcess process;
    process.SetPromptMessage("Connect the probe to the cable under test, then press Measure.");
    auto* prompt = new CSignalMeasurementPromptDlg;
    prompt->Display(process.sGetPromptMessage(), &process, nullptr);
    prompt->InitButtons();
    ok = Save(*prompt, folder, "measurement_prompt") && ok;
    delete prompt;

    // The unit option is changed between dialogs, so each dialog is drawn with the unit set just
    // before it.
    access.m_options.m_eFreqUnit = FREQ_GHZ;
    CSignal signal(48e6, -64.0f);
    signal.SetQPAmp(-66.5f);
    MEASURE_SKIP_UPDATE update;
    update.pProcess = &process;
    update.pSignal = &signal;
    update.measuredSignal.dFreq = 48e6;
    update.measuredSignal.fPeakAmp = -62.0f;
    update.measuredSignal.fQPAmp = -63.0f;
    // The average has no value here, so the question shows only the peak and quasi-peak readings.
    update.measuredSignal.fAvgAmp = NOVAL;
    COkSkipDlg question(&update);
    ok = Save(question, folder, "ok_skip") && ok;

    access.m_options.m_eFreqUnit = FREQ_MHZ;
    // The range runs from 9 kHz to 30 MHz, so both left-out signals (35 and 48 MHz) lie above its
    // stop.
    const CFreqRange range(9e3, 30e6);
    CSignal high(35e6, -50.0f);
    CSignal higher(48e6, -62.0f);
    const std::vector<CSignal*> leftOut = {&high, &higher};
    UnMeasuredSignalsDlg notice(&leftOut, nullptr, &range);
    ok = Save(notice, folder, "unmeasured_signals") && ok;
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 0}, Draw);
}
