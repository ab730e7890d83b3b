// signal_list_sorted_png <file.png> [width height]: the signal list of a
// default test with five signals after two double clicks on the Peak header
// (sorted descending on Peak) and with its second row selected, written
// offscreen into a PNG file, to look at.

#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "units/NoValueMarks.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QItemSelectionModel>

#include <cstdio>
#include <cstdlib>
#include <memory>

static int Draw(int argc, char** argv)
{
    const QSize size = png_command::SizeArgs(argc, argv, QSize(900, 220));

    CFakeApplication access;
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    access.m_pSession = test.get();
    const struct
    {
        double hz;
        float peak, qp, avg;
        const char* comment;
    } signals[] = {
        {48.0e6, -62.0f, -66.5f, -71.0f, "clock harmonic"},
        {88.5e6, -58.2f, NOVAL, NOVAL, "FM broadcast"},
        {144.0e6, -75.0f, -78.0f, -80.5f, ""},
        {433.92e6, -55.0f, -61.3f, -64.0f, "remote key"},
        {868.0e6, -70.0f, NOVAL, NOVAL, ""},
    };
    for (const auto& s : signals)
    {
        auto* signal = new CSignal(s.hz, s.peak);
        signal->SetQPAmp(s.qp);
        signal->SetAvgAmp(s.avg);
        signal->SetComment(s.comment);
        test->pGetSignalList()->Insert(signal, nullptr);
    }

    int result = 0;
    {
        CSignalListView view;
        view.resize(size);
        view.AttachTest(test.get());
        view.show();
        // Peak is the second column: ascending, then descending.
        view.SortOnHeader(2);
        view.SortOnHeader(2);
        view.selectionModel()->select(view.Grid().index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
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
