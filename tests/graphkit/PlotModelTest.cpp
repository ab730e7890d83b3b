/*
 * Checks CPlotModel, which stores values by property number as single numbers, strings, arrays and
 * indexed elements. It keeps numbers it does not use as written and maps the ones it does to typed
 * state read through getters: axes, titles, annotations, vertical lines, data cells, subset
 * arrays, cursor, coordinate conversion, automatic ranges and whether a subset's X ascends. Writes
 * and reads of one property go through different entry points (SetDouble, SetInt, SetArray,
 * SetElement and the typed setters), and the tests check that these agree. Each test builds its
 * own model.
 */
#include "graphkit/PlotModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// Each single-number property is read back as written, through its number
// and, for those the model uses, through the typed state.
TEST(PlotModelTest, SingleNumbersByProperty)
{
    // typed reads the same value back through the model's typed state. It is nullptr for property
    // numbers the model does not use.
    struct Case
    {
        int nProperty;
        double dValue;
        double (*typed)(const CPlotModel&);
    };
    const Case cases[] = {
        {GRAPH_PROP_SUBSETS, 4, [](const CPlotModel& m) { return double(m.nGetSubsets()); }},
        {GRAPH_PROP_POINTS, 1000, [](const CPlotModel& m) { return double(m.nGetPoints()); }},
        {GRAPH_PROP_SHOWN_SUBSETS, 1,
         [](const CPlotModel& m) { return double(m.nGetRightAxisSubsets()); }},
        {GRAPH_PROP_NULL_DATA_X, -9999999.9999999,
         [](const CPlotModel& m) { return m.dGetNullX(); }},
        {GRAPH_PROP_NULL_DATA_Y, -9.9999e30, [](const CPlotModel& m) { return m.dGetNullY(); }},
        {GRAPH_PROP_DESK_COLOR, 0x123456,
         [](const CPlotModel& m) { return double(m.GetDeskColor()); }},
        {GRAPH_PROP_GRID_COLOR, 0xC0C0C0,
         [](const CPlotModel& m) { return double(m.GetGridColor()); }},
        {GRAPH_PROP_FONT_SIZE, 2, [](const CPlotModel& m) { return double(m.nGetFontSize()); }},
        {GRAPH_PROP_CURSOR_MODE, 3, [](const CPlotModel& m) { return double(m.nGetCursorMode()); }},
        {GRAPH_PROP_CURSOR_POINT, 17,
         [](const CPlotModel& m) { return double(m.nGetCursorPoint()); }},
        {GRAPH_PROP_MANUAL_MIN_X, 30.5,
         [](const CPlotModel& m) { return m.Axis(PlotAxisId::X).dManualMin; }},
        {GRAPH_PROP_MANUAL_MAX_RY, 50,
         [](const CPlotModel& m) { return m.Axis(PlotAxisId::RY).dManualMax; }},
        {GRAPH_PROP_Y_SCALE_CONTROL, 3,
         [](const CPlotModel& m) { return double(m.Axis(PlotAxisId::Y).nScaleControl); }},
        {GRAPH_PROP_X_SCALE, 2,
         [](const CPlotModel& m) { return double(m.Axis(PlotAxisId::X).nScale); }},
        {GRAPH_PROP_RY_GRID_LINE, 10,
         [](const CPlotModel& m) { return m.Axis(PlotAxisId::RY).dGridLine; }},
        {GRAPH_PROP_ZOOM_MAX_Y, 90, [](const CPlotModel& m) { return m.dGetZoomMaxY(); }},
        {GRAPH_PROP_RY_AXIS_ON, 0,
         [](const CPlotModel& m) { return m.bRightAxisOn() ? 1.0 : 0.0; }},
        // a number the model does not use is kept
        {2155, 1, nullptr},
        {3066, 7, nullptr},
    };
    // A single model serves all cases, so each write lands on a model that already holds the
    // earlier cases' values.
    CPlotModel model;
    for (const Case& c : cases)
    {
        model.SetDouble(c.nProperty, c.dValue);
        // The value must come back exactly, not merely close.
        EXPECT_EQ(model.dGetDouble(c.nProperty), c.dValue) << c.nProperty;
        if (c.typed)
        {
            EXPECT_EQ(c.typed(model), c.dValue) << c.nProperty;
        }
        // Whole values also take the integer path. Writing value + 1 (1001 for GRAPH_PROP_POINTS)
        // keeps the read from passing on the double just set. 30.5 skips this step.
        if (c.dValue == std::floor(c.dValue))
        {
            model.SetInt(c.nProperty, static_cast<int>(c.dValue) + 1);
            EXPECT_EQ(model.nGetInt(c.nProperty), static_cast<int>(c.dValue) + 1) << c.nProperty;
        }
    }
}

// A single number passed as an array of one (count 0 or 1) or as element 0
// is that number; an unused number keeps its elements apart.
TEST(PlotModelTest, SingleNumbersThroughArraysAndElements)
{
    CPlotModel model;
    const double dSpacing = 10.0;
    const double dZoom = -20.0;
    // An array of one element sets the single number.
    model.SetArray(GRAPH_PROP_Y_GRID_LINE, &dSpacing, 1);
    // A count of 0 still takes the value the pointer gives.
    model.SetArray(GRAPH_PROP_ZOOM_MIN_Y, &dZoom, 0);
    model.SetElement(GRAPH_PROP_MANUAL_MAX_X, 0, 1000.0);
    EXPECT_EQ(model.Axis(PlotAxisId::Y).dGridLine, 10.0);
    EXPECT_EQ(model.dGetZoomMinY(), -20.0);
    EXPECT_EQ(model.Axis(PlotAxisId::X).dManualMax, 1000.0);
    // Element 0 of a single-number property reads back as that number.
    EXPECT_EQ(model.dGetElement(GRAPH_PROP_ZOOM_MIN_Y, 0), -20.0);

    const int values[] = {-1, 5};
    // 2624 is unused, so both elements are kept. Writing element 0 leaves element 1 at 5, and
    // nGetInt reads element 0.
    model.SetArray(2624, values, 2);
    model.SetElement(2624, 0, 7);
    EXPECT_EQ(model.nGetInt(2624), 7);
    EXPECT_EQ(model.dGetElement(2624, 1), 5.0);
}

TEST(PlotModelTest, StringsAndTitleLines)
{
    CPlotModel model;
    // A title of one space is kept as written.
    model.SetString(GRAPH_PROP_MAIN_TITLE, " ");
    model.SetString(GRAPH_PROP_RY_LABEL, "dB");
    model.SetString(4242, "kept");
    EXPECT_EQ(model.GetMainTitle(), " ");
    EXPECT_EQ(model.GetAxisLabel(PlotAxisId::RY), "dB");
    EXPECT_EQ(model.sGetString(GRAPH_PROP_RY_LABEL), "dB");
    EXPECT_EQ(model.sGetString(4242), "kept");

    // Element 1 is written before element 0, yet the lines read back in index order.
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 1, "||note 2");
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, "dBuV||note 1");
    model.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0, "date||range");
    // The indexes MAX_TITLE_LINES and -1 fall outside the title lines, so both writes are dropped
    // and only two lines remain.
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, CPlotModel::MAX_TITLE_LINES, "ignored");
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, -1, "ignored");
    EXPECT_EQ(model.GetTitleLines(false), (std::vector<std::string>{"dBuV||note 1", "||note 2"}));
    EXPECT_EQ(model.sGetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0), "date||range");

    // An array holding -1 clears the lines of that property only.
    const int clear = -1;
    // Clearing the sub titles leaves the one bottom line, which GetTitleLines(true) still returns.
    model.SetArray(GRAPH_PROP_MULTI_SUB_TITLES, &clear, 0);
    EXPECT_TRUE(model.GetTitleLines(false).empty());
    EXPECT_EQ(model.GetTitleLines(true).size(), 1u);
}

// Annotations and vertical lines are addressed by the caller's ids, however
// large, and a write of one field leaves the others as they were.
TEST(PlotModelTest, AnnotationsAndLinesByTheCallersIds)
{
    CPlotModel model;
    // An id near the int maximum still addresses a single annotation.
    const int nBig = 2000000000;
    model.SetElement(GRAPH_PROP_ANNOTATION_X, nBig, 123.5);
    model.SetElement(GRAPH_PROP_ANNOTATION_Y, nBig, 45.25);
    model.SetElement(GRAPH_PROP_ANNOTATION_COLOR, nBig, COLORREF{0x0000FF});
    // This test expects type 1014 to read back as symbol 14 placed on the right axis.
    model.SetElement(GRAPH_PROP_ANNOTATION_TYPE, nBig, 1014);
    model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, nBig, "peak");
    // Id 3 gets only an X. It counts as a second annotation, but one that draws nothing.
    model.SetElement(GRAPH_PROP_ANNOTATION_X, 3, 1.0);
    ASSERT_EQ(model.GetAnnotations().size(), 2u);
    const PLOTANNOTATION* pAnnotation = model.pFindAnnotation(nBig);
    ASSERT_NE(pAnnotation, nullptr);
    EXPECT_EQ(pAnnotation->dX, 123.5);
    EXPECT_EQ(pAnnotation->crColor, 0x0000FFu);
    EXPECT_EQ(pAnnotation->nSymbol(), 14);
    EXPECT_TRUE(pAnnotation->bRightAxis());
    EXPECT_EQ(model.sGetElement(GRAPH_PROP_ANNOTATION_TEXT, nBig), "peak");
    EXPECT_EQ(model.dGetElement(GRAPH_PROP_ANNOTATION_Y, nBig), 45.25);
    EXPECT_TRUE(model.pFindAnnotation(3)->bDrawsNothing());
    // Id 4 was never written, so nothing is found.
    EXPECT_EQ(model.pFindAnnotation(4), nullptr);

    model.SetElement(GRAPH_PROP_ZOOM_LINE_X, 2, 600.0);
    model.SetElement(GRAPH_PROP_ZOOM_LINE_KIND, 2, 0);
    // The annotation-kind write for id 2 adds no vertical line beside the one from the zoom-line
    // writes.
    model.SetElement(GRAPH_PROP_ANNOTATION_KIND, 2, 0);
    EXPECT_EQ(model.dGetElement(GRAPH_PROP_ZOOM_LINE_X, 2), 600.0);
    EXPECT_EQ(model.GetVerticalLines().size(), 1u);
}

// The annotations found around a range of X are those a walk over every
// annotation finds, in id order, through any run of writes: new X values,
// texts given and taken away, an X that is no number, removals.
TEST(PlotModelTest, AnnotationsAroundARangeAreThoseOfAWalkOverAll)
{
    CPlotModel model;
    std::mt19937 random(41);
    // Ids are drawn from 0..60, so writes often hit annotations that already exist. Steps 5 to 9
    // all write X, which makes half of all steps X writes.
    std::uniform_int_distribution<int> id(0, 60);
    std::uniform_int_distribution<int> step(0, 9);
    std::uniform_real_distribution<double> x(0.0, 100.0);
    for (int i = 0; i < 3000; ++i)
    {
        const int nId = id(random);
        switch (step(random))
        {
        case 0:
            model.RemoveAnnotation(nId);
            break;
        case 1:
            model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, nId, "peak");
            break;
        case 2:
            model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, nId, "");
            break;
        case 3:
            model.SetElement(GRAPH_PROP_ANNOTATION_X, nId, std::nan(""));
            break;
        case 4:
            model.SetElement(GRAPH_PROP_ANNOTATION_Y, nId, x(random));
            break;
        default:
            model.SetElement(GRAPH_PROP_ANNOTATION_X, nId, x(random));
            break;
        }
        const double a = x(random);
        // The range [a, b] is at most 25 wide.
        const double b = a + x(random) / 4;
        // The reference walk takes each annotation with a text, with a NaN X, or with an X in the
        // closed range, in the order GetAnnotations yields them. AnnotationsAround must match it
        // exactly, order included.
        std::vector<int> walked;
        for (const auto& [nEach, annotation] : model.GetAnnotations())
            if (!annotation.sText.empty() || std::isnan(annotation.dX) ||
                (annotation.dX >= a && annotation.dX <= b))
                walked.push_back(nEach);
        ASSERT_EQ(model.AnnotationsAround(a, b), walked) << "after step " << i;
    }
}

// Data in two flat arrays; a cell is no data when its X or its Y is null,
// the Y compared in single precision.
TEST(PlotModelTest, DataCellsAndNullValues)
{
    CPlotModel model;
    // With 2 subsets of 3 points, the flat arrays hold 6 cells at index subset * 3 + point.
    model.SetInt(GRAPH_PROP_SUBSETS, 2);
    model.SetInt(GRAPH_PROP_POINTS, 3);
    model.SetDouble(GRAPH_PROP_NULL_DATA_X, -9999999.9999999);
    model.SetDouble(GRAPH_PROP_NULL_DATA_Y, -9.9999e30);
    const double x[] = {1, 2, 3, -9999999.9999999, 5, 6};
    // The null Y is written as a double above but is matched against the float -9.9999e30f here.
    const float y[] = {10, -9.9999e30f, 30, 40, 50, 60};
    model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x, 6);
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y, 5); // the last cell is not given

    double dValue = 0.0;
    float fValue = 0.0f;
    // Cell (1, 1) is index 4, whose X is 5.
    EXPECT_TRUE(model.bGetCell(GRAPH_PROP_XDATA_DOUBLE, 1, 1, dValue));
    EXPECT_EQ(dValue, 5.0);
    EXPECT_TRUE(model.bGetCell(GRAPH_PROP_YDATA_FLOAT, 0, 2, fValue));
    EXPECT_EQ(fValue, 30.0f);
    // Setting 77 before the failing reads shows, at the check below, that they leave the output
    // untouched.
    dValue = 77.0;
    // Cell (1, 2) has its X given but not its Y, so it is no data. The next three reads fail for
    // subset 2 (beyond the two subsets), point 3 (beyond the three points) and a property that
    // holds no data cells.
    EXPECT_FALSE(model.bGetCell(GRAPH_PROP_XDATA_DOUBLE, 1, 2, dValue));
    EXPECT_FALSE(model.bGetCell(GRAPH_PROP_XDATA_DOUBLE, 2, 0, dValue));
    EXPECT_FALSE(model.bGetCell(GRAPH_PROP_XDATA_DOUBLE, 0, 3, dValue));
    EXPECT_FALSE(model.bGetCell(GRAPH_PROP_SUBSET_COLORS, 0, 0, dValue));
    EXPECT_EQ(dValue, 77.0);

    // Index 1 has a null Y, index 3 a null X, and index 5 an ungiven Y.
    const bool expected[] = {true, false, true, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.bHasData(i / 3, i % 3), expected[i]) << i;
}

// Per-subset arrays: whole, by element, and only for existing subsets.
TEST(PlotModelTest, SubsetArrays)
{
    CPlotModel model;
    model.SetInt(GRAPH_PROP_SUBSETS, 3);
    const COLORREF colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    const int lineTypes[] = {0, 1, 0};
    model.SetArray(GRAPH_PROP_SUBSET_COLORS, colors, 3);
    model.SetArray(GRAPH_PROP_SUBSET_LINE_TYPES, lineTypes, 3);
    model.SetElement(GRAPH_PROP_SUBSET_COLORS, 2, COLORREF{0x808080});
    // Subset 3 does not exist, so this write is dropped and its colour reads as 0.
    model.SetElement(GRAPH_PROP_SUBSET_COLORS, 3, COLORREF{0x111111});
    // One element can be set without the whole array having been written first.
    model.SetElement(GRAPH_PROP_SUBSET_POINT_TYPES, 1, 72);
    EXPECT_EQ(model.GetSubsetColor(0), 0x0000FFu);
    EXPECT_EQ(model.GetSubsetColor(2), 0x808080u);
    EXPECT_EQ(model.GetSubsetColor(3), 0u);
    EXPECT_EQ(model.nGetSubsetLineType(1), 1);
    EXPECT_EQ(model.nGetSubsetPointType(1), 72);
    // An element of the colour array reads back as a double that holds the colour.
    EXPECT_EQ(static_cast<COLORREF>(model.dGetElement(GRAPH_PROP_SUBSET_COLORS, 1)), 0x00FF00u);
}

// Pixel to data and back on linear and log X with both Y axes.
TEST(PlotModelTest, PixelToDataAndBack)
{
    struct Case
    {
        int nXScale;
        bool bRight;
        double dX, dY;
    };
    const Case cases[] = {
        {1, false, 500.0, 40.0},
        {1, true, 500.0, -25.0},
        {2, false, 100.0, 60.0},
        {2, true, 300.0, 10.0},
    };
    CPlotModel model;
    // The area is 1000 by 500 pixels. Scale control 3 makes each axis use the manual minimum and
    // maximum set below.
    model.SetPlotArea({100, 50, 1099, 549});
    model.SetInt(GRAPH_PROP_X_SCALE_CONTROL, 3);
    model.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, 3);
    model.SetInt(GRAPH_PROP_RY_SCALE_CONTROL, 3);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_X, 10.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_X, 1000.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_Y, 0.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_Y, 100.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_RY, -50.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_RY, 50.0);
    for (const Case& c : cases)
    {
        model.SetInt(GRAPH_PROP_X_SCALE, c.nXScale);
        double dPixelX = 0.0;
        double dPixelY = 0.0;
        ASSERT_TRUE(model.bDataToPixel(c.dX, c.dY, c.bRight, dPixelX, dPixelY));
        double dX = 0.0;
        double dY = 0.0;
        model.PixelToData(dPixelX, dPixelY, c.bRight, dX, dY);
        // The tolerance is relative because X reaches 500.
        EXPECT_NEAR(dX, c.dX, 1e-9 * c.dX);
        EXPECT_NEAR(dY, c.dY, 1e-9);
    }
    // Corners: the range's ends sit on the area's edges.
    double dX = 0.0;
    double dY = 0.0;
    // The top-right pixel maps to the maxima of X and RY. X is still on the scale of the last
    // case.
    model.PixelToData(1099, 50, true, dX, dY);
    EXPECT_NEAR(dX, 1000.0, 1e-9);
    EXPECT_NEAR(dY, 50.0, 1e-9);
    model.SetInt(GRAPH_PROP_X_SCALE, 1);
    model.PixelToData(100, 549, false, dX, dY);
    EXPECT_NEAR(dX, 10.0, 1e-9);
    EXPECT_NEAR(dY, 0.0, 1e-9);
    // A log axis has no place for 0.
    model.SetInt(GRAPH_PROP_X_SCALE, 2);
    // Data to pixel fails for an X of 0 on the log axis.
    EXPECT_FALSE(model.bDataToPixel(0.0, 10.0, false, dX, dY));
}

// Without the manual range control the axes follow the data of their side.
TEST(PlotModelTest, AutomaticRangeFollowsItsSubsets)
{
    CPlotModel model;
    model.SetInt(GRAPH_PROP_SUBSETS, 2);
    model.SetInt(GRAPH_PROP_POINTS, 3);
    model.SetDouble(GRAPH_PROP_NULL_DATA_Y, -1.0);
    // With one subset shown and the right axis on, this test expects subset 0 to set the Y range
    // and subset 1 the RY range.
    model.SetInt(GRAPH_PROP_SHOWN_SUBSETS, 1);
    model.SetInt(GRAPH_PROP_RY_AXIS_ON, 1);
    const double x[] = {5, 6, 7, 8, 9, 10};
    const float y[] = {-1, 20, 40, -30, 0, 30};
    model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x, 6);
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y, 6);
    double dMin = 0.0;
    double dMax = 0.0;
    model.GetRange(PlotAxisId::Y, dMin, dMax);
    // Subset 0's Y values are {-1, 20, 40}. The -1 is the null Y, which leaves 20..40.
    EXPECT_EQ(dMin, 20.0);
    EXPECT_EQ(dMax, 40.0);
    model.GetRange(PlotAxisId::RY, dMin, dMax);
    EXPECT_EQ(dMin, -30.0);
    EXPECT_EQ(dMax, 30.0);
    model.GetRange(PlotAxisId::X, dMin, dMax);
    EXPECT_EQ(dMin, 6.0); // the null cell at X 5 does not count
    EXPECT_EQ(dMax, 10.0);
    // Under manual control with no manual Y range written, Y reads back as 0..1.
    model.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, 3);
    model.GetRange(PlotAxisId::Y, dMin, dMax);
    EXPECT_EQ(dMin, 0.0);
    EXPECT_EQ(dMax, 1.0);
}

TEST(PlotModelTest, CursorMovesWithinItsSubset)
{
    CPlotModel model;
    model.SetInt(GRAPH_PROP_SUBSETS, 2);
    model.SetInt(GRAPH_PROP_POINTS, 3);
    // The arguments are the subset, then the point.
    model.SetCursor(1, 1);
    EXPECT_FALSE(model.bMoveCursor(1)); // cursor off
    model.SetInt(GRAPH_PROP_CURSOR_MODE, 3);
    EXPECT_TRUE(model.bMoveCursor(1));
    EXPECT_EQ(model.nGetCursorPoint(), 2);
    // From point 2, the last of three, a further step fails.
    EXPECT_FALSE(model.bMoveCursor(1));
    EXPECT_TRUE(model.bMoveCursor(-1));
    EXPECT_EQ(model.nGetCursorPoint(), 1);
    model.SetCursor(2, 1);
    // Subset 2 is beyond the two that exist, so even a step back fails.
    EXPECT_FALSE(model.bMoveCursor(-1));
}

// Whether a subset's X values ascend plainly (finite, not null, never
// descending) is known per subset and found anew after each change of the
// X data, the null X value or the split into subsets.
TEST(PlotModelTest, KnowsWhetherASubsetsXAscends)
{
    const double dNaN = std::nan("");
    CPlotModel model;
    model.SetInt(GRAPH_PROP_SUBSETS, 2);
    model.SetInt(GRAPH_PROP_POINTS, 3);
    const auto setX = [&](std::vector<double> x)
    { model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x.data(), static_cast<int>(x.size())); };

    struct Case
    {
        const char* pszName;
        std::vector<double> x;
        bool bFirst;
        bool bSecond;
    };
    // Each subset takes 3 values. With {1, 2, 3, 9, 1}, subset 1 starts 9, 1 and descends. With
    // only three values given, subset 1 has nothing, and that counts as ascending.
    const Case cases[] = {
        {"both ascend, equal neighbours allowed", {1, 2, 2, 0, 5, 9}, true, true},
        {"second descends", {1, 2, 3, 5, 4, 9}, true, false},
        {"descent across subsets counts not", {7, 8, 9, 1, 2, 3}, true, true},
        {"null X", {1, -1, 3, 4, 5, 6}, false, true},
        {"not finite", {1, 2, 3, 4, dNaN, 6}, true, false},
        {"infinite", {1, 2, HUGE_VAL, 4, 5, 6}, false, true},
        {"second only partly given", {1, 2, 3, 9, 1}, true, false},
        {"second not given", {1, 2, 3}, true, true},
    };
    // With the null X at -1, the value -1 in "null X" marks a null cell.
    model.SetDouble(GRAPH_PROP_NULL_DATA_X, -1.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        setX(c.x);
        EXPECT_EQ(model.bXAscends(0), c.bFirst);
        EXPECT_EQ(model.bXAscends(1), c.bSecond);
    }
    // Subset 2 does not exist, so it never counts as ascending.
    EXPECT_FALSE(model.bXAscends(2));

    setX({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(model.bXAscends(0));
    // Making 2 the null X turns subset 0's second value into a null cell.
    model.SetDouble(GRAPH_PROP_NULL_DATA_X, 2.0);
    EXPECT_FALSE(model.bXAscends(0));
    // The typed setters SetNullX and SetXData also force the check to be made anew.
    model.SetNullX(-1.0);
    const double x[] = {3, 2, 1, 6, 5, 4};
    model.SetXData(x, 6);
    EXPECT_FALSE(model.bXAscends(1));
    setX({1, 2, 3, 0, 1, 2});
    // Before the new split at least one answer is false. Subset 2 does not exist yet, so the three
    // cannot all hold.
    ASSERT_FALSE(model.bXAscends(0) && model.bXAscends(1) && model.bXAscends(2));
    model.SetPoints(2);
    // Split as 2 points by 3 subsets, the data becomes {1, 2}, {3, 0}, {1, 2}, which gives
    // ascending, descending, ascending.
    model.SetSubsets(3);
    EXPECT_TRUE(model.bXAscends(0));
    EXPECT_FALSE(model.bXAscends(1));
    EXPECT_TRUE(model.bXAscends(2));
}
