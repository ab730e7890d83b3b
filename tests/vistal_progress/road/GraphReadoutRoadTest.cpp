// The graph's readouts after a sweep run from the main window over the
// simulated receiver, as a user reaches them: the Sweep command and "Run" on
// the program's sweep sheet, then the peak searches and arrow commands of the
// main window. The data cursor's readout shows frequency and amplitude in the
// graph's units beside the cursor; zoomed (a box drawn with the mouse on the
// main graph), the searches and arrows act on the zoom graph; the list's
// highlight markers stand on both graphs.

#include "graphkit/PlotLayout.h"
#include "mainapp/GraphListView.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/ListSettle.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "units/Units.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>
#include <thread>

namespace
{
// Two emitters: the stronger at 48 MHz, the other at 144 MHz.
constexpr const char* EMITTERS_INI = "[Simulator]\nTime Scale=0\n"
                                     "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                     "Quasi-peak=-63\nAverage=-64\n"
                                     "[Emitter 2]\nFrequency=144000000\nPeak=-70\n"
                                     "Quasi-peak=-72\nAverage=-75\n";
// The main window's commands.
constexpr unsigned int ID_FIND_HIGHEST_PEAK = 32831;
constexpr unsigned int ID_NEXT_POINT_RIGHT = 32846;
constexpr unsigned int ID_ADD_SIGNAL = 32803;
constexpr unsigned int ID_HIGHLIGHT_MARKERS = 32797;

// A readout "<frequency> <unit>, <amplitude> <unit>" read back.
struct Readout
{
    double dFreq = 0.0;
    QString sFreqUnit;
    double dAmp = 0.0;
    QString sAmpUnit;
};

bool bParse(const CString& text, Readout& out)
{
    static const QRegularExpression form(QStringLiteral("^(\\S+) (\\S+), (\\S+) (\\S+)$"));
    const QRegularExpressionMatch match = form.match(ToQString(text));
    bool bFreq = false;
    bool bAmp = false;
    if (match.hasMatch())
    {
        out.dFreq = QLocale().toDouble(match.captured(1), &bFreq);
        out.sFreqUnit = match.captured(2);
        out.dAmp = QLocale().toDouble(match.captured(3), &bAmp);
        out.sAmpUnit = match.captured(4);
    }
    return bFreq && bAmp;
}

class GraphReadoutRoad : public SimulatedMainWindowFixture<>
{
protected:
    GraphReadoutRoad() : SimulatedMainWindowFixture(EMITTERS_INI) {}

    void SetUp() override
    {
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        SimulatedMainWindowFixture::SetUp();
        simulated_sweep::Build(Test()).pReceiver->SetModel("ZR-Simulator");
        Frame().resize(1200, 800);
    }
    void TearDown() override
    {
        SimulatedMainWindowFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }
    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    }

    // The Sweep command over 30 to 300 MHz with "Run" on its sheet, until
    // the run's end has reached the main window.
    void Sweep()
    {
        QTimer::singleShot(0,
                           []
                           {
                               QWidget* sheet = QApplication::activeModalWidget();
                               ASSERT_NE(sheet, nullptr);
                               sheet->findChild<QPushButton*>(QString::number(IDOK))->click();
                           });
        auto* sweep = new CCompositeSweepProcess;
        Test().SetInteractiveCompositeSweep(sweep);
        sweep->SetOutputTraceName("Scan");
        sweep->GetDefaultBand().SetStartFreq(30e6);
        sweep->GetDefaultBand().SetStopFreq(300e6);
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
        const QPointer<QWidget> dialog(dynamic_cast<QWidget*>(Frame().m_pTestDlg));
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dialog && std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            // The dialog ends itself with a deferred delete, which a real
            // event loop carries out and this hand-turned one must ask for.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Test().pGetSequence()->StopAndWait();
        queue->DeliverPending();
        QCoreApplication::processEvents();
        ASSERT_FALSE(dialog) << "the sweep ends";
    }

    // A box drawn with the left button on the main graph from one frequency
    // to another (MHz), half-way down the plot.
    void DrawZoomBox(double dFromMHz, double dToMHz)
    {
        CGraph& main = Graph().GetMainGraph();
        const double dMidY = (main.dGetMinY() + main.dGetMaxY()) / 2.0;
        int x1 = 0;
        int x2 = 0;
        int y = 0;
        main.GraphToPixel(dFromMHz, dMidY, &x1, &y);
        main.GraphToPixel(dToMHz, dMidY, &x2, &y);
        QWidget* window = main.pGetWindow();
        auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held)
        {
            const QPointF at(x, y);
            QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        send(QEvent::MouseButtonPress, x1, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (x1 + x2) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, x2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, x2, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    // Whether the marker of that id is drawn on the graph as it is laid out.
    static bool bMarkerDrawn(CGraph& graph, int nId)
    {
        const CPlotWidget& window = *graph.pGetWindow();
        const PLOTANNOTATION* marker = window.Model().pFindAnnotation(nId);
        ANNOTATIONGEOMETRY geometry;
        return marker && marker->nSymbol() > 0 &&
               CPlotLayout(window.Model(), window.size(), window)
                   .bPlaceAnnotation(*marker, geometry) &&
               !geometry.symbol.isEmpty();
    }
};
} // namespace

TEST_F(GraphReadoutRoad, PeakSearchShowsTheReadoutOnTheActiveGraphAndMarkersOnBoth)
{
    ASSERT_NO_FATAL_FAILURE(Sweep());
    ASSERT_NE(Test().pGetCompositeTrace("Scan"), nullptr);
    CGraph& main = Graph().GetMainGraph();
    CGraph& zoom = Graph().GetZoomGraph();

    // Highest peak: the 48 MHz emitter, -62 dBm, in the graph's MHz and dBuV.
    ASSERT_TRUE(Frame().OnCommand(ID_FIND_HIGHEST_PEAK));
    Readout readout;
    ASSERT_TRUE(bParse(main.sGetCursorReadout(), readout)) << main.sGetCursorReadout().str();
    EXPECT_EQ(readout.sFreqUnit, "MHz");
    EXPECT_NEAR(readout.dFreq, 48.0, 0.3);
    EXPECT_EQ(readout.sAmpUnit, "dBuV");
    EXPECT_NEAR(readout.dAmp, UnitsConvertAmp(-62.0f, AMP_DBM, AMP_DBUV), 1.0);
    const int nMainPoint = main.nGetInt(GRAPH_PROP_CURSOR_POINT);

    // The signal under the cursor into the list, selected, highlighted.
    ASSERT_TRUE(Frame().OnCommand(ID_ADD_SIGNAL));
    ASSERT_EQ(Test().pGetSignalList()->size(), 1u);

    // Zoomed over 120 to 170 MHz: the zoom graph is the active one; the
    // search finds the 144 MHz emitter there and leaves the main graph's
    // cursor where it was.
    DrawZoomBox(120.0, 170.0);
    ASSERT_TRUE(Graph().bInZoom());
    EXPECT_EQ(Graph().pGetActiveGraph(), &zoom);
    ASSERT_TRUE(Frame().OnCommand(ID_FIND_HIGHEST_PEAK));
    EXPECT_EQ(Graph().pGetActiveGraph(), &zoom);
    ASSERT_TRUE(bParse(zoom.sGetCursorReadout(), readout)) << zoom.sGetCursorReadout().str();
    EXPECT_NEAR(readout.dFreq, 144.0, 0.1);
    EXPECT_NEAR(readout.dAmp, UnitsConvertAmp(-70.0f, AMP_DBM, AMP_DBUV), 1.0);
    EXPECT_EQ(readout.sFreqUnit, "MHz");
    EXPECT_EQ(main.nGetInt(GRAPH_PROP_CURSOR_POINT), nMainPoint);

    // The arrow command moves the zoom graph's cursor one point, and its
    // readout follows.
    const CString before = zoom.sGetCursorReadout();
    ASSERT_TRUE(Frame().OnCommand(ID_NEXT_POINT_RIGHT));
    Readout moved;
    ASSERT_TRUE(bParse(zoom.sGetCursorReadout(), moved));
    EXPECT_GT(moved.dFreq, readout.dFreq);
    EXPECT_NE(zoom.sGetCursorReadout(), before);
    EXPECT_EQ(main.nGetInt(GRAPH_PROP_CURSOR_POINT), nMainPoint);

    // The list's highlight marker on the selected 48 MHz signal: drawn on the
    // main graph; the zoom graph holds it too (outside its window, so not
    // drawn there), and a signal inside the window shows on both.
    List().selectAll();
    ASSERT_TRUE(Frame().OnCommand(ID_HIGHLIGHT_MARKERS));
    ASSERT_EQ(Graph().GetMarkers().size(), 1u);
    const int nFirst = static_cast<int>(Graph().GetMarkers()[0].id);
    EXPECT_TRUE(bMarkerDrawn(main, nFirst));
    EXPECT_FALSE(bMarkerDrawn(zoom, nFirst));
    ASSERT_TRUE(Frame().OnCommand(ID_ADD_SIGNAL));
    ASSERT_TRUE(bListSettled(List()));
    List().selectAll();
    List().SetHighlightMarkers(true);
    ASSERT_EQ(Graph().GetMarkers().size(), 2u);
    for (const CCompositeTraceView::MARKER_INFO& marker : Graph().GetMarkers())
        if (marker.x > 100e6)
        {
            EXPECT_TRUE(bMarkerDrawn(main, static_cast<int>(marker.id)));
            EXPECT_TRUE(bMarkerDrawn(zoom, static_cast<int>(marker.id)));
        }

    // With --png: the main window with both graphs, the readout and markers.
    EXPECT_TRUE(ui_test::SavePng(Frame(), "main-window-readout"));
}
