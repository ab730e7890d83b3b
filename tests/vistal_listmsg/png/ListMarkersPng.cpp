// list_markers_png <file.png> [width height]: a default test's trace "Scan"
// (30 to 300 MHz) on the trace graph above the test's signal list, the list
// sorted on its Peak column, two rows selected and both marker switches on:
// the graph shows every row's amplitude markers and the two rows' highlight
// markers. Written offscreen into a PNG file, to look at.

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/NoValueMarks.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
struct Emitter
{
    double hz;
    float peak, qp, avg, ab; // dBm; the A-B value in dB
};

constexpr Emitter EMITTERS[] = {
    {48.0e6, -62.0f, -66.5f, -71.0f, NOVAL},  {88.5e6, -58.2f, NOVAL, NOVAL, NOVAL},
    {144.0e6, -75.0f, -78.0f, -80.5f, NOVAL}, {200.0e6, NOVAL, NOVAL, NOVAL, 6.0f},
    {250.0e6, -68.0f, NOVAL, NOVAL, NOVAL},
};

// A noise floor at -95 dBm with a narrow peak at each emitter that has one.
CCompositeTrace* NewScan()
{
    constexpr unsigned int POINTS = 1351;
    constexpr double START = 30e6, STOP = 300e6;
    std::vector<float> amps(POINTS);
    for (unsigned int i = 0; i < POINTS; ++i)
    {
        const double f = START + (STOP - START) * i / (POINTS - 1);
        float amp = -95.0f + 2.0f * static_cast<float>(std::sin(i * 0.7));
        for (const Emitter& e : EMITTERS)
            if (e.peak != NOVAL)
                amp = std::max(amp, e.peak - static_cast<float>(std::abs(f - e.hz) / 0.2e6) * 6.0f);
        amps[i] = amp;
    }
    CReceiverState state;
    state.SetStartFreq(START);
    state.SetStopFreq(STOP);
    state.SetSweepStyle(INTERPOLATION_LINEAR);
    state.SetRBW(120000.0f);
    state.SetVBW(360000.0f);
    state.SetDetector(DETECTOR_PEAK);
    const std::vector<float> none(POINTS, NOVAL);
    const CTrace correction(POINTS, none.data(), 0, 1, INTERPOLATION_LINEAR);
    auto* scan = new CCompositeTrace("Scan", 0x00AA00, TRACETYPE_MEASURED, 0, 0);
    scan->Insert(POINTS, amps.data(), correction, correction, state);
    return scan;
}
} // namespace

static int Draw(int argc, char** argv)
{
    const QSize size = png_command::SizeArgs(argc, argv, QSize(900, 700));

    CFakeApplication access;
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    access.m_pSession = test.get();
    CCompositeTrace* scan = test->Insert(NewScan());
    for (const Emitter& e : EMITTERS)
    {
        auto* signal = new CSignal(e.hz, e.peak);
        signal->SetQPAmp(e.qp);
        signal->SetAvgAmp(e.avg);
        signal->SetABAmp(e.ab);
        signal->SetTraceName("Scan");
        test->pGetSignalList()->Insert(signal, nullptr);
    }

    int result = 0;
    {
        QWidget window;
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        auto* graph = new CCompositeTraceView(&window);
        auto* list = new CSignalListView(&window);
        layout->addWidget(graph, 3);
        layout->addWidget(list, 2);
        access.m_pGraphView = graph;
        access.m_pListView = list;
        window.show();
        graph->ShowTrace(scan);
        graph->RefreshTraces();
        list->AttachTest(test.get());

        int peak = -1;
        list->pGetSettings()->bGetColumnNameIndex(COL_PEAK, peak);
        list->SortOnHeader(static_cast<unsigned long>(peak + 1));
        for (int row : {1, 3})
            list->selectionModel()->select(list->Grid().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->SetAmplitudeMarkers(true);
        list->SetHighlightMarkers(true);

        if (!png_command::bWrite(window, QString::fromLocal8Bit(argv[1])))
            result = 1;
        list->AttachTest(nullptr);
        access.m_pListView = nullptr;
        access.m_pGraphView = nullptr;
    }
    return result;
}

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<file.png> [width height]", 1, 0}, Draw);
}
