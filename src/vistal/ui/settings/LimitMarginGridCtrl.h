#pragma once
// CLimitMarginGridCtrl: the grid of the graph settings' limit-line page. One
// row for each limit line of the open test: column 1 a check box (shown in
// the graph or not), column 2 the limit line's name (read-only), column 3 the
// margin in dB as an integer (CNumericEditGX, control 1, signed, no real
// numbers). Row 0 holds "Show", "Limit Line" and "Margin"; the row headers
// are hidden. Column widths: 50 and 60 pixels for columns 1 and 3, column 2
// the rest of the client width.
//
// Each loaded row carries its CLimitLine (owned by the test) as row data;
// rows added by Tab or Enter carry none and are never stored. The grid holds
// nothing beyond its cells: the shown limit lines and their margins live in
// the CGraphSettings of the graph settings process it is exchanged with.
//
// Keys: Tab and Shift+Tab walk the cells (Tab from the last cell appends a
// row), Help acts as Tab, Enter goes to the same column of the next row
// (appending a row on the last). Insert and Delete do not add or remove rows.
//
// User-interface thread only; the test's limit lines are not changed while
// the modal sheet holding the grid is open.

#include "vistal/ui/common/GridView.h"

class CGraphSettingsProcess;

class CLimitMarginGridCtrl : public CGridView
{
public:
    static constexpr int NUMERIC_CONTROL = 1;
    static constexpr unsigned long COL_SHOW = 1;
    static constexpr unsigned long COL_NAME = 2;
    static constexpr unsigned long COL_MARGIN = 3;
    static constexpr int SHOW_WIDTH = 50;
    static constexpr int MARGIN_WIDTH = 60;

    explicit CLimitMarginGridCtrl(QWidget* pParent = nullptr);

    // Load (bStore false): when the open test has limit lines, the rows
    // become one per line the test holds, in the test's order: checked when
    // the settings show it; the margin the settings record for it, and in a
    // process that is not interactive the line's own margin where that is 0.
    // A test without limit lines leaves the rows as they are.
    // Store: the settings' shown limit lines become the checked rows' lines
    // in row order, and their margin set one record per row that is checked
    // (every row in an interactive process), an empty margin counting 0.
    // True.
    bool ExchangeMargins(CGraphSettingsProcess* pProcess, bool bStore);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Load(CGraphSettingsProcess& process);
    void Store(CGraphSettingsProcess& process);
};
