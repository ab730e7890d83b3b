#pragma once
// CCompositeTraceView: the graph of the open test. It draws the test's
// composite traces, limit lines and the margin lines of limit lines, with a
// name label on each trace and limit line, on two graph windows: the main
// graph (control 1391) and, while the view is zoomed, the zoom graph (control
// 1392) below it over a narrower frequency window. It is the graph view the
// application access hands out (a message target of the user-interface
// thread); the main window shows and hides traces through it and applies and
// reads the graph settings.
//
// Data: the subset records (SUBSET_INFO, in subset order), one per subset
// drawn: the object (a trace or a limit line, owned by the test; null for the
// placeholder), its kind, its label id and a visible flag. The placeholder
// record is made with the view and never removed, so a graph always has a
// subset. Hiding clears the visible flag; the next RefreshTraces removes the
// record and orders the others into four groups (traces, limit and margin
// lines, the placeholder, A-B traces), each group walked from last to first,
// so the order within a group reverses at every rebuild. Each rebuild
// resamples every record to POINTS points over the graph's frequency window
// and hands all subsets to the graph as one X and one Y block. Label ids come
// from a counter and are never reused; the objects keep their label position
// (in Hz and dBm) so a label comes back where it was.
//
// Labels (CompositeTraceViewLabels.cpp): each graph keeps, from its last
// rebuild, what its labels are placed over (LabelSource: the record's points,
// text and the place its object keeps), in one order that depends on the
// records' kinds and names only, so that a test placed again, also after Save
// and Open, places them alike. A label stays where its object keeps it while
// that is inside the window and clear of the labels placed before it; the
// clearance is judged in pixels, so a zoom or another size of the window
// places the labels again (drawn), and the former size gives back the former
// places. A place is stored with its object only when the graph's data
// changed (a trace or limit line shown, hidden or changed since the last
// rebuild, DataChanged, the end of a run that changed it), only from the main
// graph, only while no run of the test is active, and only when the label
// moved; the settings applied are no change of data. So a zoom, a resize or a
// redraw never modifies the test, and the labels of a saved test come back
// where the user saw them last. A label dropped on the main graph is stored.
//
// The view's own CGraphSettings holds the units the graph shows (frequencies
// inside the view are in its Freq Unit, amplitudes in its Amp Unit), the
// margins known for limit lines and the settings last applied.
//
// The marker records (MARKER_INFO, in the order of placement) hold the
// markers the view shows: frequency in Hz, amplitude in dBm (a difference in
// dB for the two dB kinds), the annotation id taken from the label counter,
// so no id is used twice, and the kind. Each is drawn on both graphs.
//
// The commands on the graph (zoom, peak search, cursor, markers, adding the
// signal under the cursor to the list, rename, delete, re-sweep) and the rich
// text of the graph (copy, file, printer, capture) are defined in
// CompositeTraceViewCommands.cpp and CompositeTraceViewCapture.cpp. The rich
// text is joined in a hidden capture dialog in memory; only Copy puts it on
// the clipboard. Zooming asks the test to tune the receiver to the window.
//
// Locking: the test's traces are written by the run's worker while the view
// reads them. Every read goes through the trace's own operations, each of
// which holds the test's data lock shared for its whole call; the view never
// takes that lock itself (it is not recursive) and so holds nothing across a
// send. A trace's points and its label position are read in one call each.
//
// User-interface thread only.

#include "graphkit/GraphProperties.h"
#include "platform/MessageTarget.h"
#include "platform/OleDateTime.h"
#include "platform/RuntimeClass.h"
#include "platform/String.h"
#include "support/GraphSettings.h"
#include "vistal/ui/graph/Graph.h"
#include "vistal/ui/graph/PeakFinder.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <array>
#include <cstddef>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

class CCompositeTrace;
class CEMCToolTip;
class CLimitLine;
class CPlotWidget;
class CRichTextBox;
struct CCmdUI;
class CPrintDestination;
class QPrinter;

class CCompositeTraceView : public QWidget, public CObject, public CMessageTarget
{
    DECLARE_DYNCREATE(CCompositeTraceView)

public:
    static constexpr int IDC_MAIN_GRAPH = 1391;
    static constexpr int IDC_ZOOM_GRAPH = 1392;
    // Points of every subset, whatever the resolution of what it shows.
    static constexpr int POINTS = 1000;
    // The label id of a record without a label.
    static constexpr int NO_LABEL = 9999999;
    // The point type every subset is drawn with.
    static constexpr int POINT_TYPE = 72;
    // "(Start = %1, Stop = %2)"
    static constexpr unsigned int IDS_FREQ_RANGE = 11024;
    // Characters a title part holds.
    static constexpr int TITLE_PART_CHARS = 99;
    // Pixels between a framed graph and its area, and the frame's pen.
    static constexpr int FRAME_INSET = 2;
    static constexpr COLORREF FRAME_COLOR = 0x808080;
    // How far inside the plot a label dragged beyond it stays (graph units).
    static constexpr double DRAG_EDGE = 2.0;

    enum SUBSET_TYPE
    {
        SUBSET_TRACE = 0,
        SUBSET_LIMIT = 1,
        SUBSET_MARGIN = 2,
        SUBSET_PLACEHOLDER = 3
    };

    struct SUBSET_INFO
    {
        // The trace or limit line (owned by the test); null for the placeholder.
        CObject* pObject = nullptr;
        SUBSET_TYPE eType = SUBSET_PLACEHOLDER;
        // True exactly for a margin line; the subset's line type.
        bool bMargin = false;
        int nLabelId = NO_LABEL;
        bool bVisible = true;
    };

    // Marker kinds; each is drawn with its symbol kind and colour.
    enum ANNOTATION_TYPE
    {
        PEAK_MARKER = 1,
        QP_MARKER = 2,
        AVG_MARKER = 3,
        HIGHLIGHT_MARKER = 4,
        DB_HIGHLIGHT_MARKER = 5,
        DB_MARKER = 6
    };

    struct MARKER_INFO
    {
        double x = 0.0; // Hz
        double y = 0.0; // dBm, or dB for the two dB kinds
        UINT id = 0;    // the annotation id
        ANNOTATION_TYPE type = PEAK_MARKER;
    };

    // The view's own commands.
    static constexpr UINT ID_ZOOM_OUT = 32830;
    static constexpr UINT ID_ADD_SIGNAL_TO_LIST = 32855;
    static constexpr UINT ID_COPY_GRAPH = 32895;
    static constexpr UINT ID_PRINT_GRAPH = 32896;
    static constexpr UINT ID_RESWEEP = 32897;
    static constexpr UINT ID_RENAME_TRACE = 32937;
    static constexpr UINT ID_DELETE_TRACE = 32938;
    // Commands of the main window the view sends.
    static constexpr UINT ID_TEST_SWEEP = 32791;
    static constexpr UINT ID_GRAPH_SETTINGS = 32801;
    // The main window's Copy and Delete, whose keys copy the graph and delete
    // the trace at the cursor while the view has the focus.
    static constexpr UINT ID_EDIT_COPY = 32783;
    static constexpr UINT ID_EDIT_DELETE = 32785;
    // The graph's context menu.
    static constexpr unsigned int IDR_GRAPH_MENU = 133;
    // Texts: "There is already a trace with the same name", "Unable to
    // locate frequency %1 in trace!", "RichText box failed to save the file
    // %1 to disk."
    static constexpr unsigned int IDS_TRACE_NAME_TAKEN = 4804;
    static constexpr unsigned int IDS_NO_SIGNAL_AT_FREQ = 4923;
    static constexpr unsigned int IDS_FILE_NOT_SAVED = 11021;
    // The size the kit renders a graph's image at for the rich text, in
    // hundredths of a millimetre.
    static constexpr int COPY_WIDTH = 15000;
    static constexpr int COPY_HEIGHT = 7500;

    enum TRACE_PROPERTY_CHANGED
    {
        COLOR_CHANGED = 0,
        NAME_CHANGED = 1
    };

    // Creates both graphs and applies the default settings in the
    // application's units.
    explicit CCompositeTraceView(QWidget* pParent = nullptr);
    ~CCompositeTraceView() override;

    // --- Showing and hiding (the caller rebuilds with RefreshTraces) --------
    // Adds a visible record unless one exists; null is ignored.
    void ShowTrace(CCompositeTrace* pTrace);
    // Also records the line's own margin under its name, and adds its margin
    // line when that margin is not 0.
    void ShowTrace(CLimitLine* pLine);
    // A trace's record, or a limit line's record and its margin record.
    void HideTrace(CObject* pObject);
    // The record at that index; nothing outside the records.
    void HideTrace(int nIndex);
    void HideCurrentTrace();
    // Every record but the placeholder / every trace record.
    void HideAllSubsets();
    void HideAllTraces();
    // The index of the visible record of that object and kind.
    bool LocateSubsetInfo(const CObject* pObject, SUBSET_TYPE eType, int* pIndex) const;
    // The index of the record carrying that label (visible or not) and the
    // name shown for it.
    bool LocateSubsetInfo(int nLabelId, CString& sName, int* pIndex) const;
    const std::vector<SUBSET_INFO>& GetSubsetInfo() const { return m_SubsetInfo; }
    int nGetABSubsets() const { return m_nABSubsets; }

    // The graph's data changed in a way the records do not show (a limit line
    // shown was edited): the next rebuild stores the labels' places.
    void DataChanged() { m_bDataChanged = true; }
    // A run of the test has ended: when it changed what the graph shows, the
    // graph is rebuilt, which stores the places its labels take.
    void RunEnded();

    // --- Rebuilding and drawing ---------------------------------------------
    // Drops hidden records, orders the others, rebuilds the subsets of the
    // main graph (and of the zoom graph while zoomed), then Refresh. Out of
    // memory for the subsets passes to the caller (std::bad_alloc) with
    // nothing drawn anew.
    void RefreshTraces();
    // Title lines to the graph on view, then both graphs redrawn.
    void Refresh();

    // --- Settings and appearance --------------------------------------------
    void SetGraphSettings(CGraphSettings& settings);
    void GetGraphSettings(CGraphSettings& out);
    const CGraphSettings& GetViewSettings() const { return m_GraphSettings; }

    void SetMinX(double d) { m_MainGraph.SetMinX(d); }
    void SetMaxX(double d) { m_MainGraph.SetMaxX(d); }
    // These act on both graphs.
    void SetMinY(double d) { OnBothGraphs(&CGraph::SetMinY, d); }
    void SetMaxY(double d) { OnBothGraphs(&CGraph::SetMaxY, d); }
    void SetYAxisDivision(double d) { OnBothGraphs(&CGraph::SetYAxisDivision, d); }
    void SetXAxisScale(int nScale) { OnBothGraphs(&CGraph::SetXAxisScale, nScale); }
    void SetYAxisScale(int nScale) { OnBothGraphs(&CGraph::SetYAxisScale, nScale); }
    void SetXAxisLabel(const CString& sText) { OnBothGraphs(&CGraph::SetXAxisLabel, sText); }
    void SetYAxisLabel(const CString& sText) { OnBothGraphs(&CGraph::SetYAxisLabel, sText); }
    void SetNullDataValueX(double d) { OnBothGraphs(&CGraph::SetNullDataValueX, d); }
    void SetNullDataValueY(double d) { OnBothGraphs(&CGraph::SetNullDataValueY, d); }
    void SetSubsets(int nSubsets);
    void SetPoints(int nPoints);
    double GetMinX() const { return m_MainGraph.dGetMinX(); }
    double GetMaxX() const { return m_MainGraph.dGetMaxX(); }
    double GetMinY() const { return m_MainGraph.dGetMinY(); }
    double GetMaxY() const { return m_MainGraph.dGetMaxY(); }
    // The right axis of one graph: symmetric about 0 over the settings'
    // divisions, or off.
    void ShowRYAxis(CGraph& graph);
    void HideRYAxis(CGraph& graph) { graph.HideRYAxis(); }

    void SetEnvColors(const CGraphSettings& settings);
    void SetBackgroundColor(COLORREF cr) { OnBothGraphs(&CGraph::SetBackgroundColor, cr); }
    void SetGridColor(COLORREF cr) { OnBothGraphs(&CGraph::SetGridColor, cr); }
    void SetTextColor(COLORREF cr) { OnBothGraphs(&CGraph::SetTextColor, cr); }
    void SetTextFontSize(int nSize) { OnBothGraphs(&CGraph::SetTextFontSize, nSize); }
    COLORREF GetBackgroundColor() const { return m_MainGraph.GetBackgroundColor(); }
    COLORREF GetGridColor() const { return m_MainGraph.GetGridColor(); }
    COLORREF GetTextColor() const { return m_MainGraph.GetTextColor(); }

    // Title parts: notes (right of the lines above the plot), the amplitude
    // unit (left of the first line), the frequency text and the date (right
    // and left of the line below). SetFreqUnitText also gives the text back.
    void SetGraphNote1(const CString& sNote);
    void SetGraphNote2(const CString& sNote);
    void SetAmpUnitText(const CString& sText);
    void SetFreqUnitText(CString& sUnitName);
    void SetDateTime(const COleDateTime& dateTime);
    // A title line as the graph gets it: "left|centre|right".
    CString sGetTitleLine(bool bBottom, int nLine) const;

    // Labels and colours written again after a change of the object, on both
    // graphs, without a rebuild.
    void LimitLineColorChanged(CLimitLine* pLine);
    void TraceColorOrNameChanged(CCompositeTrace* pTrace, TRACE_PROPERTY_CHANGED eChange);

    // Unit conversions between the system's units (Hz, dBm), the graph's
    // units and explicit ones.
    double SystemToGraphFreqUnit(double d) const;
    double GraphToSystemFreqUnit(double d) const;
    float SystemToGraphAmpUnit(float f) const;
    float GraphToSystemAmpUnit(float f) const;
    double ConvertGraphFreqUnit(double d, int eToUnit) const;
    float ConvertGraphAmpUnit(float f, int eToUnit) const;
    double ConvertToSystemFreqUnit(double d, int eFromUnit) const;
    float ConvertToSystemAmpUnit(float f, int eFromUnit) const;

    // --- Zoom ----------------------------------------------------------------
    // Shows start..stop (graph frequency unit) on the zoom graph; from the
    // main graph this enters the zoomed layout.
    void GraphZoomingIn(double dStart, double dStop);
    // Back to the main graph alone.
    void OnZoomOut();
    bool bInZoom() const { return m_bZoomed; }

    // --- Cursor and peak search (on the active graph) ------------------------
    // Moves the data cursor to the peak the search finds in the subset under
    // the cursor, within the active graph's window; stays otherwise.
    void GraphFindPeak(FIND_PEAK_TYPE eType);
    // The data cursor one point left / right, as the arrow keys move it.
    void NextDataPointLeft();
    void NextDataPointRight();

    // --- Markers -------------------------------------------------------------
    // Each adds a record with the next annotation id (Hz, dBm; dB for the two
    // dB kinds) and answers the id; nothing is drawn until RefreshMarkers.
    // Markers are drawn in the order of their ids (a later one over an
    // earlier one).
    UINT ShowPeakMarker(double x, double y) { return AddMarker(x, y, PEAK_MARKER); }
    UINT ShowQPMarker(double x, double y) { return AddMarker(x, y, QP_MARKER); }
    UINT ShowAvgMarker(double x, double y) { return AddMarker(x, y, AVG_MARKER); }
    UINT ShowHighlightMarker(double x, double y) { return AddMarker(x, y, HIGHLIGHT_MARKER); }
    UINT ShowdBHighlightMarker(double x, double y) { return AddMarker(x, y, DB_HIGHLIGHT_MARKER); }
    UINT ShowdBMarker(double x, double y) { return AddMarker(x, y, DB_MARKER); }
    // The records added since the last call drawn on both graphs in the
    // graph's units (every record when the units changed meanwhile), and the
    // graphs drawn again where they changed (Refresh when many did).
    void RefreshMarkers();
    // The records with these ids removed and their symbols taken off both
    // graphs, which are drawn again where they were (Refresh when many were).
    void RemoveMarkers(const std::vector<UINT>& ids);
    // Every record removed and its symbol taken off both graphs, then
    // Refresh when there was any.
    void ClearAllMarkers();
    // The records in the order of their ids.
    std::vector<MARKER_INFO> GetMarkers() const;
    std::size_t nGetMarkerCount() const { return m_Markers.size(); }
    // How often ClearAllMarkers removed markers, so that a holder of marker
    // ids knows they went.
    unsigned long nGetMarkerClearCount() const { return m_nMarkerClears; }
    // How often RefreshMarkers drew markers onto the graphs, for tests and
    // benchmarks.
    unsigned long nGetMarkerRefreshCount() const { return m_nMarkerRefreshes; }

    // --- Commands on the trace under the cursor -------------------------------
    // The signal of the trace at the cursor's frequency into the test's
    // signal list; 4923 when the trace has no point there.
    void OnAddSignalToList();
    // Name dialog; a name the test holds already (the trace's own too) is
    // refused with 4804.
    void OnRenameTrace();
    // The trace hidden, then removed from the test onto its undo stack.
    void DeleteCurrentTrace();
    // The main window's sweep command.
    void OnReSweep();
    // True when the event graph's cursor is on a composite trace's subset.
    bool bCursorOnCompositeTrace() const;
    // The composite trace under the event graph's cursor, or null.
    CCompositeTrace* pGetCursorTrace(int* pIndex = nullptr) const;

    // The view's command handlers and command-update rules by command id;
    // false for a command that is not the view's.
    bool bOnCommand(UINT nId);
    bool bOnUpdateCommand(CCmdUI& cmd);

    // --- Rich text of the graph ----------------------------------------------
    // The main graph's image into the control (its content replaced); while
    // zoomed, two paragraph ends and the zoom graph's image after it.
    void OnPrepareCopy(CRichTextBox& box);
    // The graph on the clipboard as rich text and as an image.
    void CopyToClipboard();
    // The graph as an RTF file; false (reported, 11021) when not written.
    bool CopyToFile(const CString& sFileName);
    // The graph printed; false when nothing was printed.
    bool CopyToPrinter(QPrinter& printer);
    // Prints on the application's printer; without one nothing happens.
    void OnGraphPrint();
    // The graph and one paragraph end, as RTF.
    CString CaptureView();

    // --- Queries -------------------------------------------------------------
    CString sGetActiveTraceName() const;
    // The X range on view, in Hz.
    void GetActiveRange(double* pStart, double* pStop) const;
    bool InFocus() const;
    void SetFocus();
    // Fake data: x[i] = 30 + i, y[i] = 40 + (random mod 9), every step-th
    // point 20 + (random mod 106).
    void GenerateFakeTrace(double* pX, double* pY, int nIgnored, int nStep, int nCount);

    // --- Kit notifications ---------------------------------------------------
    // A notification code of one of the graphs' windows (any other sender
    // counts as the zoom graph).
    void OnCommand(int nCode, const CPlotWidget* pSender);

    CGraph& GetMainGraph() { return m_MainGraph; }
    CGraph& GetZoomGraph() { return m_ZoomGraph; }
    const CGraph* pGetEventGraph() const { return m_pEventGraph; }
    const CGraph* pGetActiveGraph() const { return m_pActiveGraph; }
    COleDateTime GetNewestTraceTime() const { return m_NewestTraceTime; }

protected:
    // The name dialog (CNameDlg) holding the name; true and the name entered
    // on OK. Tests replace it.
    virtual bool bAskTraceName(CString& sName);
    // Where the print command's print goes: the default printer, or a new
    // PDF file in the documents folder on a machine without one
    // (CPrintDestination::Choose); false when there is no place for it.
    // Tests replace it.
    virtual bool bChoosePrinter(CPrintDestination& destination);
    // The graph's context menu at the mouse: the view's commands run here,
    // the others go to the main window. Copy and Delete Trace show the keys
    // of the main window's Copy and Delete, which do the same here.
    virtual void TrackContextMenu();

    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // One setting of the graph kit written to both graphs.
    template <class T> void OnBothGraphs(void (CGraph::*set)(T), std::type_identity_t<T> value)
    {
        (m_MainGraph.*set)(value);
        (m_ZoomGraph.*set)(value);
    }

    // What one record draws: its points (graph units), label and colour, and
    // the place its object keeps for the label (graph units; dB against the
    // right axis).
    struct SubsetData
    {
        std::vector<double> x;
        std::vector<float> y;
        CString sLabel;
        COLORREF crColor = 0;
        double dLabelX = 0.0;
        double dLabelY = 0.0;
        bool bRightAxis = false;
    };

    // One label of a graph as its last rebuild left it: its record, what it
    // is placed over, the place its object keeps and the place drawn (graph
    // units).
    struct LabelSource
    {
        CObject* pObject = nullptr;
        SUBSET_TYPE eType = SUBSET_TRACE;
        int nLabelId = NO_LABEL;
        // The group of the placement order, then the name within it.
        int nGroup = 0;
        SubsetData data;
        double dKeptX = 0.0;
        double dKeptY = 0.0;
        double dDrawnX = 0.0;
        double dDrawnY = 0.0;
    };
    using LabelSources = std::vector<LabelSource>;

    // Where each graph goes (client pixels) and whether it is framed.
    struct Placement
    {
        QRect main;
        QRect zoom;
        bool bFrameMain = false;
        bool bFrameZoom = false;
    };

    void CreateGraphs();
    void SetDefaultGraphSettings();
    Placement Layout() const;
    void ApplyLayout();

    // Rebuild steps.
    void RemoveHiddenRecords();
    void OrderRecords();
    void MakeSubsets(CGraph& graph);
    // Moves the graph's data cursor off a record that is not a composite
    // trace (see the rebuild).
    void KeepCursorOnATrace(CGraph& graph) const;
    SubsetData GetFreqAmpTrace(SUBSET_INFO& record, CGraph& graph);
    void TracePoints(SUBSET_INFO& record, CCompositeTrace& trace, CGraph& graph, SubsetData& data);
    void LimitPoints(SUBSET_INFO& record, CLimitLine& line, CGraph& graph, SubsetData& data);
    // Labels (CompositeTraceViewLabels.cpp).
    // The graph's label sources taken from a rebuild's records, in placement
    // order.
    void KeepLabelSources(CGraph& graph, LabelSources sources);
    // Every label of the graph placed and written anew from its sources.
    void PlaceLabels(CGraph& graph);
    // The place of one label over its points, clear of the obstacles.
    void PlaceLabel(const CGraph& graph, LabelSource& label,
                    const std::vector<int>& obstacles) const;
    // The main graph's labels that moved stored with their objects.
    void StorePlacements();
    // Whether the objects shown differ from those of the last rebuild (or
    // their data changed meanwhile); the records become the new baseline.
    bool bShownDataChanged();
    std::vector<std::pair<const CObject*, int>> ShownObjects() const;
    LabelSources& SourcesOf(const CGraph& graph)
    {
        return &graph == &m_MainGraph ? m_MainLabels : m_ZoomLabels;
    }
    const LabelSource* pFindLabelSource(const CGraph& graph, int nLabelId) const;
    // Places the graph's labels again when its window's size changed since
    // they were placed.
    void FollowGraphSize(CGraph& graph);
    int nNextLabelId(SUBSET_INFO& record);
    void BlankLabel(const SUBSET_INFO& record);
    void WriteRecordLabel(CGraph& graph, const SUBSET_INFO& record, bool bSetColor);
    bool bIsABTrace(const SUBSET_INFO& record) const;
    CString sRecordName(const SUBSET_INFO& record) const;

    // Settings steps.
    void ShowSettingsTraces(const CGraphSettings& settings);
    void ShowSettingsLimitLines(const CGraphSettings& settings);
    void SetNotes(const CString& sNotes);
    void SetTitlePart(std::array<CString, 3>& line, int nPart, const CString& sText);

    // Commands.
    UINT AddMarker(double x, double y, ANNOTATION_TYPE eType);
    // Writes a record onto both graphs in the graph's units.
    void WriteMarker(const MARKER_INFO& marker);
    void OnCursorMove();
    void OnGraphDoubleClick(CGraph& graph);
    void TuneToWindow(double dStart, double dStop);
    // The update rule the main window decides by (35104 or 35105).
    void AskMainWindow(UINT nMessage, CCmdUI& cmd);

    // Label dragging.
    void StartLabelDrag(CGraph& graph);
    void MoveDragTip(CGraph& graph);
    void DropLabel(CGraph& graph);

    CGraph& GraphOnView() { return m_bZoomed ? m_ZoomGraph : m_MainGraph; }
    const CGraph& GraphOnView() const { return m_bZoomed ? m_ZoomGraph : m_MainGraph; }
    CGraph& OtherGraph(const CGraph& graph)
    {
        return &graph == &m_MainGraph ? m_ZoomGraph : m_MainGraph;
    }

    CGraph m_MainGraph;
    CGraph m_ZoomGraph;
    bool m_bZoomed = false;
    CGraph* m_pEventGraph = nullptr;
    CGraph* m_pActiveGraph = nullptr;
    double m_dZoomStart = 0.0;
    double m_dZoomStop = 0.0;

    // A zoom box was released: the button-up that follows keeps the focus
    // where the zoom put it.
    bool m_bZoomBoxReleased = false;
    HOTSPOTDATA m_HotSpot{};
    int m_nDragLabelId = NO_LABEL;
    bool m_bDragging = false;
    QPointer<CEMCToolTip> m_pDragTip;

    CString m_sNote1;
    CString m_sNote2;
    CGraphSettings m_GraphSettings;
    COleDateTime m_NewestTraceTime;
    int m_nSubsets = 0;
    int m_nPoints = POINTS;
    int m_nAnnotationId = 0;
    int m_nABSubsets = 0;
    std::vector<SUBSET_INFO> m_SubsetInfo;
    // The marker records by id, the ids not yet written onto the graphs, and
    // the graph's frequency and amplitude units the others were written in.
    std::map<UINT, MARKER_INFO> m_Markers;
    std::vector<UINT> m_UnwrittenMarkers;
    std::pair<int, int> m_MarkerUnits{-1, -1};
    unsigned long m_nMarkerRefreshes = 0;
    unsigned long m_nMarkerClears = 0;
    // The labels of each graph as its last rebuild left them, and the size of
    // its window when they were placed.
    LabelSources m_MainLabels;
    LabelSources m_ZoomLabels;
    QSize m_MainLabelsSize;
    QSize m_ZoomLabelsSize;
    // The objects shown (object, kind) at the last rebuild, sorted; whether a
    // shown object's data changed since; whether the places of a rebuild
    // since a change of data are still to be stored (during a run).
    std::vector<std::pair<const CObject*, int>> m_ShownObjects;
    bool m_bDataChanged = false;
    bool m_bPlacesOwed = false;

    // Title parts: two lines above the plot and one below, each left, centre
    // and right.
    std::array<std::array<CString, 3>, 2> m_TopTitles;
    std::array<CString, 3> m_BottomTitle;
};
