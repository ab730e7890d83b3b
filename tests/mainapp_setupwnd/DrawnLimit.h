#pragma once
// What the main window's graph draws of a limit line, for the road tests
// whose dialogs cannot share a translation unit with the graph's headers
// (the graph kit and the dialogs each declare their own colour type).
// Main thread only.

#include <utility>
#include <vector>

class CLimitLine;
class CMainFrame;

// The points of the line's subset in the main graph that hold a value, as
// (frequency, amplitude) in the graph's units; empty when the graph does not
// show the line.
std::vector<std::pair<double, float>> DrawnLimitPoints(CMainFrame& frame, const CLimitLine& line);
