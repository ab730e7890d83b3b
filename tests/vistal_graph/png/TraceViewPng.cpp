// trace_view_png <file.png> [width height]: sweeps the simulated receiver
// over 30 MHz to 1 GHz into a new test (the test's worker, an in-process
// asset server), shows the output trace on the trace graph view with a limit
// line and its margin line, the view rebuilt at every redraw request the
// sweep posts, and writes the view offscreen into a PNG file, to look at,
// and the main graph as copies and prints draw it into <file>_print.png.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "korbelhost/SimulatorDriver.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "support/LimitLine.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "testsupport/RecordingTarget.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                      "[Emitter 2]\nFrequency=144000000\nPeak=-75\n"
                                      "[Emitter 3]\nFrequency=433920000\nPeak=-58\n"
                                      "[Emitter 4]\nFrequency=868000000\nPeak=-70\n";

// A test with the signal path "Path 1" holding the simulated receiver, a
// sweep of one band over 30 MHz to 1 GHz into "Scan", and a limit line.
std::unique_ptr<CSession> MakeTest()
{
    auto session = std::make_unique<CSession>(false);
    const simulated_sweep::Parts parts = simulated_sweep::Build(*session);
    simulated_sweep::AddBand(*parts.pSweep, 30e6, 1000e6);

    auto* limits = new CTestResourceFolder;
    limits->SetName("Limit Lines");
    session->SetLimitLines(limits);
    auto* line = new CLimitLine("Radiated Limit", "Radiated", INTERPOLATION_LOG, INTERPOLATION_LOG,
                                FREQ_MHZ, AMP_DBUV, 0);
    line->SetMargin(-6);
    line->SetColor(0x0000C0);
    line->Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
    line->Insert(CSegment(230.0, 47.0f, 1000.0, 47.0f));
    session->Insert(line);
    return session;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qtApp(argc, argv);
    const QSize size = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(1000, 600);
    LexSetLanguage("ENU");

    AssetServerSetup setup(SIMULATOR_INI);
    setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    IKorbelServer* server = setup.server.get();
    CAssetServerConnection::SetServerSource(
        [server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });

    CFakeApplication app;
    CRecordingTarget mainWindow;
    app.m_pMainWnd = &mainWindow;
    std::unique_ptr<CSession> session = MakeTest();
    app.m_pSession = session.get();
    {
        CCompositeTraceView view;
        view.resize(size);
        view.ShowTrace(session->pGetLimitLine("Radiated Limit"));
        CEvent runEnded;
        mainWindow.SetHandler(
            [&](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == WM_SHOW_TRACE)
                {
                    view.ShowTrace(reinterpret_cast<CCompositeTrace*>(lParam));
                    view.RefreshTraces();
                }
                if (message == WM_RECEIVER_LOCAL)
                    runEnded.Set();
                return LRESULT(0);
            });
        session->Start();
        const bool ended =
            CMessageQueue::Current()->WaitDelivering(runEnded, std::chrono::seconds(300));
        session->pGetSequence()->StopAndWait();
        CMessageQueue::Current()->DeliverPending();
        if (!ended)
        {
            std::fprintf(stderr, "%s: the sweep did not end\n", argv[0]);
            return 1;
        }
        view.RefreshTraces();
        if (!png_command::bWrite(view, QString::fromLocal8Bit(argv[1])))
            return 1;
        // The graph as copies and prints show it, beside the view's picture.
        QString printFile = QString::fromLocal8Bit(argv[1]);
        if (printFile.endsWith(QStringLiteral(".png")))
            printFile.chop(4);
        printFile += QStringLiteral("_print.png");
        if (!view.GetMainGraph()
                 .pGetWindow()
                 ->RenderPrintImage(CCompositeTraceView::COPY_WIDTH,
                                    CCompositeTraceView::COPY_HEIGHT)
                 .save(printFile, "PNG"))
        {
            std::fprintf(stderr, "%s: %s cannot be written\n", argv[0],
                         printFile.toLocal8Bit().constData());
            return 1;
        }
    }
    session.reset();
    CAssetServerConnection::SetServerSource({});
    return 0;
}
