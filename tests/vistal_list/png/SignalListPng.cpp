// signal_list_png <file.png> [width height]: the signal list of a default
// test with five signals (one ambient, one on a trace of the test), the
// limit line "Class B" and two limit columns (the peak margin to the line
// and the line's value), written offscreen into a PNG file, to look at.

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/Units.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>

static int Draw(int argc, char** argv)
{
    // Width and height come from the optional arguments, else 900 by 260.
    const QSize size = png_command::SizeArgs(argc, argv, QSize(900, 260));

    CFakeApplication access;
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    // The fake application must hold the test before the view is built and attached.
    access.m_pSession = test.get();
    auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                AMP_DBUV, 0);
    // There are two flat steps: 40 dBuV up to 230 MHz, then 47 dBuV up to 1000 MHz.
    line->Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
    line->Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
    test->Insert(line);
    test->Insert(new CCompositeTrace("Scan", 0x00AA00, TRACETYPE_MEASURED, 0, 0));

    // The limit columns go into the list settings of the test's interactive process, before any
    // view is attached.
    auto& settings =
        static_cast<CListSettingsProcess*>(test->pGetInteractiveRosteless())->GetListSettings();
    const struct
    {
        COLUMN_NAMES column;
        const char* header;
        DETECTOR detector;
    } limits[] = {{COL_USER_FIRST, "Margin B", DETECTOR_PEAK},
                  {static_cast<COLUMN_NAMES>(COL_USER_FIRST + 1), "Limit B", DETECTOR_NONE}};
    for (const auto& l : limits)
    {
        CListUserData* data = settings.pGetUserData(l.column);
        data->SetHeaderName(l.header);
        data->SetLimitLine("Class B");
        data->SetDetector(l.detector);
        // Position 99 appends: Margin B, then Limit B, after the default columns.
        settings.InsertColumnNameAt(99, l.column);
    }

    // At 433.92 MHz, -58 dBm is about 49.0 dBuV, so "Margin B" reads about 2.0 dB above the 47
    // dBuV step. At 48 MHz, -62 dBm is about 45.0 dBuV, 5.0 dB above 40.
    const struct
    {
        double hz;
        float peak, qp, avg;
        bool ambient;
        const char* trace;
        const char* comment;
    } signals[] = {
        {48.0e6, -62.0f, -66.5f, -71.0f, false, "Scan", "clock harmonic"},
        {88.5e6, -58.2f, NOVAL, NOVAL, true, "Scan", "FM broadcast"},
        {144.0e6, -75.0f, -78.0f, -80.5f, false, "Scan", ""},
        {433.92e6, -58.0f, -61.3f, -64.0f, false, "Scan", "remote key"},
        {868.0e6, -70.0f, NOVAL, NOVAL, false, "", ""},
    };
    for (const auto& s : signals)
    {
        auto* signal = new CSignal(s.hz, s.peak);
        signal->SetQPAmp(s.qp);
        signal->SetAvgAmp(s.avg);
        signal->SetAmbient(s.ambient);
        signal->SetTraceName(s.trace);
        signal->SetComment(s.comment);
        test->pGetSignalList()->Insert(signal, nullptr);
    }

    // The block ends the view's life while the test still exists; the view is detached before it
    // is destroyed.
    int result = 0;
    {
        CSignalListView view;
        view.resize(size);
        view.AttachTest(test.get());
        view.show();
        // A failed write makes the exit code 1.
        if (!png_command::bWrite(view, QString::fromLocal8Bit(argv[1])))
            result = 1;
        view.AttachTest(nullptr);
    }
    return result;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<file.png> [width height]", 1, 0}, Draw);
}
