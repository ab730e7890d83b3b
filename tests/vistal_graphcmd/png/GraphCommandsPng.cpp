// graph_commands_png <file.png> [width height]: sweeps the simulated
// receiver over 30 MHz to 1 GHz into a new test (the test's worker, an
// in-process asset server), shows the trace on the trace graph view, zooms
// from the main graph into 400 to 470 MHz, puts the zoom graph's cursor on
// its highest peak, places a marker of each amplitude kind and writes the
// view offscreen into a PNG file, to look at.

#include "devices/AssetServerConnection.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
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
// Four emitters at the frequencies and levels that the markers are placed on below; the 433.92 MHz
// emitter at -58 lies inside the 400 to 470 zoom.
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                      "[Emitter 2]\nFrequency=144000000\nPeak=-75\n"
                                      "[Emitter 3]\nFrequency=433920000\nPeak=-58\n"
                                      "[Emitter 4]\nFrequency=446000000\nPeak=-70\n";
} // namespace

// Returns the exit code: 1 when the sweep does not end, gives no Scan trace, or the PNG cannot be
// written, and 0 otherwise.
static int Draw(int argc, char** argv)
{
    // Width and height default to 1000 by 700 when they are not given.
    const QSize size = png_command::SizeArgs(argc, argv, QSize(1000, 700));

    AssetServerSetup setup(SIMULATOR_INI);
    // The simulator asset is added to the server before any connection is handed out.
    setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    IKorbelServer* server = setup.server.get();
    // Every connection, whatever name it asks for, gets the one in-process server. The aliasing
    // shared_ptr with an empty owner never deletes it, because setup keeps ownership.
    CAssetServerConnection::SetServerSource(
        [server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });

    CFakeApplication app;
    CRecordingTarget mainWindow;
    // Messages the run sends to the main window reach mainWindow's handler, which is set below.
    app.m_pMainWnd = &mainWindow;
    auto session = std::make_unique<CSession>(false);
    const simulated_sweep::Parts parts = simulated_sweep::Build(*session);
    simulated_sweep::AddBand(*parts.pSweep, 30e6, 1000e6);
    app.m_pSession = session.get();
    {
        CEvent runEnded;
        mainWindow.SetHandler(
            [&](UINT message, WPARAM, LPARAM)
            {
                // WM_RECEIVER_LOCAL is taken as the end of the run; every other message is ignored
                // and answered with 0.
                if (message == WM_RECEIVER_LOCAL)
                    runEnded.Set();
                return LRESULT(0);
            });
        session->Start();
        // WaitDelivering keeps delivering queued messages while it waits, so the handler above can
        // set the event; it gives up after 300 seconds.
        const bool ended =
            CMessageQueue::Current()->WaitDelivering(runEnded, std::chrono::seconds(300));
        // The sequence is stopped and the messages still pending are delivered before the Scan
        // trace is read, even when the wait timed out.
        session->pGetSequence()->StopAndWait();
        CMessageQueue::Current()->DeliverPending();
        CCompositeTrace* scan = session->pGetCompositeTrace("Scan");
        if (!ended || !scan)
        {
            std::fprintf(stderr, "%s: the sweep did not end\n", argv[0]);
            return 1;
        }

        CCompositeTraceView view;
        view.resize(size);
        view.show();
        view.ShowTrace(scan);
        view.RefreshTraces();
        view.GraphZoomingIn(400, 470);

        CGraph& zoom = view.GetZoomGraph();
        // The zoom graph is activated so that the peak search runs on it; its cursor is put on the
        // Scan trace's subset at point 0, where the search starts.
        view.OnCommand(GRAPH_NOTIFY_ACTIVATE, zoom.pGetWindow());
        int nSubset = 0;
        view.LocateSubsetInfo(scan, CCompositeTraceView::SUBSET_TRACE, &nSubset);
        zoom.SetInt(GRAPH_PROP_CURSOR_SUBSET, nSubset);
        zoom.SetInt(GRAPH_PROP_CURSOR_POINT, 0);
        view.GraphFindPeak(FIND_HIGHEST_PEAK);

        // One marker of each kind, at the emitter frequencies and levels from SIMULATOR_INI.
        view.ShowPeakMarker(433.92e6, -58);
        view.ShowQPMarker(446e6, -70);
        view.ShowAvgMarker(144e6, -75);
        view.ShowHighlightMarker(48e6, -62);
        view.RefreshMarkers();
        // argv[1] is the output path; a failed write ends with exit code 1.
        if (!png_command::bWrite(view, QString::fromLocal8Bit(argv[1])))
            return 1;
    }
    // The session is destroyed before the server source is cleared, and setup, which owns the
    // server, goes last.
    session.reset();
    CAssetServerConnection::SetServerSource({});
    return 0;
}

int main(int argc, char** argv)
{
    // Run receives the usage text with the bounds 1 and 3, matching one required file and an
    // optional width and height, and calls Draw.
    return png_command::Run(argc, argv, {"<file.png> [width height]", 1, 3}, Draw);
}
