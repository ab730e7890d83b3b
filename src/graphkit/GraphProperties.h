#pragma once
// The graph kit's numbers: the properties a plot is set and read by, the
// notifications a plot widget reports, the hot-spot record and the colour
// type. The numbers are the kit's own and are kept as the owners of graphs
// know them; CPlotModel answers to each of them (see PlotModel.h).
//
// Colours are COLORREF values, 0x00BBGGRR, of the same type as everywhere
// else in the system.

#include <cstdint>

using COLORREF = std::uint32_t;

// Titles and axis labels (strings).
inline constexpr int GRAPH_PROP_MAIN_TITLE = 2105;
inline constexpr int GRAPH_PROP_SUB_TITLE = 2110;
inline constexpr int GRAPH_PROP_X_LABEL = 3000;
inline constexpr int GRAPH_PROP_Y_LABEL = 3005;
inline constexpr int GRAPH_PROP_RY_LABEL = 3255;
// Title lines above / below the plot, one string element a line made of a
// left, a centre and a right part joined by "|". An int array holding -1
// clears them.
inline constexpr int GRAPH_PROP_MULTI_SUB_TITLES = 2630;
inline constexpr int GRAPH_PROP_MULTI_BOTTOM_TITLES = 2631;

// Subsets and their data.
inline constexpr int GRAPH_PROP_SUBSETS = 2115;
inline constexpr int GRAPH_PROP_POINTS = 2120;
inline constexpr int GRAPH_PROP_XDATA_FLOAT = 2135;
inline constexpr int GRAPH_PROP_YDATA_FLOAT = 2140;
inline constexpr int GRAPH_PROP_XDATA_DOUBLE = 3013;
inline constexpr int GRAPH_PROP_YDATA_DOUBLE = 3014;
inline constexpr int GRAPH_PROP_XDATA_DOUBLE_ON = 3016;
inline constexpr int GRAPH_PROP_YDATA_DOUBLE_ON = 3017;
inline constexpr int GRAPH_PROP_SUBSET_COLORS = 2190;
inline constexpr int GRAPH_PROP_SUBSET_POINT_TYPES = 3270;
inline constexpr int GRAPH_PROP_SUBSET_LINE_TYPES = 3271;
// Number of subsets at the end of the list drawn against the right Y axis.
inline constexpr int GRAPH_PROP_SHOWN_SUBSETS = 3225;
inline constexpr int GRAPH_PROP_NULL_DATA_Y = 3268;
inline constexpr int GRAPH_PROP_NULL_DATA_X = 3656;

// Colours and text.
inline constexpr int GRAPH_PROP_DESK_COLOR = 2320;
inline constexpr int GRAPH_PROP_TEXT_COLOR = 2325;
inline constexpr int GRAPH_PROP_SHADOW_COLOR = 2330;
inline constexpr int GRAPH_PROP_GRID_COLOR = 2335;
inline constexpr int GRAPH_PROP_GRAPH_BACK_COLOR = 2340;
// 0 large, 1 medium, 2 small; any other value draws medium.
inline constexpr int GRAPH_PROP_FONT_SIZE = 2435;

// Hot spot and data cursor.
inline constexpr int GRAPH_PROP_HOT_SPOT = 2610;
inline constexpr int GRAPH_PROP_CURSOR_MODE = 2617;
inline constexpr int GRAPH_PROP_CURSOR_SUBSET = 2618;
inline constexpr int GRAPH_PROP_CURSOR_POINT = 2619;

// Axes: scale 1 linear, 2 logarithmic; scale control 3 = the manual range.
inline constexpr int GRAPH_PROP_X_SCALE = 3610;
inline constexpr int GRAPH_PROP_Y_SCALE = 3045;
inline constexpr int GRAPH_PROP_X_SCALE_CONTROL = 3615;
inline constexpr int GRAPH_PROP_Y_SCALE_CONTROL = 3050;
inline constexpr int GRAPH_PROP_RY_SCALE_CONTROL = 3240;
inline constexpr int GRAPH_PROP_MANUAL_MIN_X = 3620;
inline constexpr int GRAPH_PROP_MANUAL_MAX_X = 3625;
inline constexpr int GRAPH_PROP_MANUAL_MIN_Y = 3055;
inline constexpr int GRAPH_PROP_MANUAL_MAX_Y = 3060;
inline constexpr int GRAPH_PROP_MANUAL_MIN_RY = 3245;
inline constexpr int GRAPH_PROP_MANUAL_MAX_RY = 3250;
inline constexpr int GRAPH_PROP_RY_AXIS_ON = 3286;
// Grid control 1 = manual grid-line spacing, given by the two doubles after it.
inline constexpr int GRAPH_PROP_Y_GRID_CONTROL = 3262;
inline constexpr int GRAPH_PROP_Y_GRID_LINE = 3263;
inline constexpr int GRAPH_PROP_Y_GRID_TICK = 3264;
inline constexpr int GRAPH_PROP_RY_GRID_CONTROL = 3265;
inline constexpr int GRAPH_PROP_RY_GRID_LINE = 3266;
inline constexpr int GRAPH_PROP_RY_GRID_TICK = 3267;
inline constexpr int GRAPH_PROP_X_GRID_CONTROL = 3644;
inline constexpr int GRAPH_PROP_X_GRID_LINE = 3645;
inline constexpr int GRAPH_PROP_X_GRID_TICK = 3646;

// Zoom window.
inline constexpr int GRAPH_PROP_ZOOM_MODE = 3283;
inline constexpr int GRAPH_PROP_ZOOM_MIN_X = 3248;
inline constexpr int GRAPH_PROP_ZOOM_MAX_X = 3249;
inline constexpr int GRAPH_PROP_ZOOM_MIN_Y = 3284;
inline constexpr int GRAPH_PROP_ZOOM_MAX_Y = 3285;

// Vertical lines (elements by line index): X, kind and annotation kind.
inline constexpr int GRAPH_PROP_ZOOM_LINE_X = 3218;
inline constexpr int GRAPH_PROP_ZOOM_LINE_KIND = 3221;
inline constexpr int GRAPH_PROP_ANNOTATION_KIND = 3222;

// Annotations (elements by the caller's annotation id).
inline constexpr int GRAPH_PROP_ANNOTATION_X = 3291;
inline constexpr int GRAPH_PROP_ANNOTATION_Y = 3292;
inline constexpr int GRAPH_PROP_ANNOTATION_COLOR = 3236;
// Symbol kind; kind + 1000 places the annotation against the right Y axis;
// 0 (or 1000) is a plain text label.
inline constexpr int GRAPH_PROP_ANNOTATION_TYPE = 3246;
inline constexpr int GRAPH_PROP_ANNOTATION_TEXT = 3293;
// Text size of annotations in percent of the plot's text.
inline constexpr int GRAPH_PROP_ANNOTATION_TEXT_SIZE = 3242;

// Annotation symbol kinds at or above this value stand against the right axis.
inline constexpr int GRAPH_ANNOTATION_RIGHT_AXIS = 1000;

// Notifications a plot widget reports to its owner.
inline constexpr int GRAPH_NOTIFY_CURSOR_MOVE = 3953;
inline constexpr int GRAPH_NOTIFY_CLICK = 3954;
inline constexpr int GRAPH_NOTIFY_DBLCLICK = 3955;
inline constexpr int GRAPH_NOTIFY_ACTIVATE = 3956;
inline constexpr int GRAPH_NOTIFY_ZOOMING_IN = 3966;
inline constexpr int GRAPH_NOTIFY_POPUP_MENU = 3968;
inline constexpr int GRAPH_NOTIFY_MOUSE_MOVE = 3969;
inline constexpr int GRAPH_NOTIFY_BUTTON_UP = 3971;

// Kinds of hot spot.
inline constexpr int GRAPH_HOTSPOT_NONE = 0;
inline constexpr int GRAPH_HOTSPOT_DATA_POINT = 5; // data: subset, point
inline constexpr int GRAPH_HOTSPOT_ANNOTATION = 6; // data: annotation id, 0

// The hot spot of the last click: the rectangle of what was hit (client
// pixels), its kind and two ints of data.
struct HOTSPOTDATA
{
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    int nHotSpotType = GRAPH_HOTSPOT_NONE;
    int nData0 = 0;
    int nData1 = 0;

    bool operator==(const HOTSPOTDATA&) const = default;
};
