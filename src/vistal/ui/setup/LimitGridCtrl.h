#pragma once
// CLimitGridCtrl: the grid in which the user edits the segments of one
// limit line. Columns 1 to 4 hold start frequency, start amplitude, stop
// frequency and stop amplitude. Row 0 carries "Start" and "Stop", each
// covering two columns; row 1 is a read-only header row with "Frequency"
// and "Amplitude"; segments start at row 2, whose row header shows 1.
//
// A cell keeps its number as text, frequencies with 13 significant digits
// and amplitudes with 7, whatever decimals the column shows; the numbers
// are in the units the owning view shows (the grid knows none). Cells are
// edited with CNumericEditGX (control 1, real numbers, sign allowed) and the
// grid's row keys. ExchangeSegments loads a limit line into the rows or
// stores the rows into it after checking their order.
//
// Data: the grid model only. User-interface thread only.

#include "vistal/ui/common/GridView.h"

#include "platform/String.h"

#include <limits>

class CLimitLine;

// The ranges of a limit line's cells, in the units the cells are shown in.
struct LimitCellRanges
{
    double maxFreq = std::numeric_limits<double>::max();
    double minAmp = -std::numeric_limits<double>::max();
    double maxAmp = std::numeric_limits<double>::max();
};

class CLimitGridCtrl : public CGridView
{
public:
    static constexpr int NUMERIC_CONTROL = 1;

    explicit CLimitGridCtrl(QWidget* pParent = nullptr);

    // Load (bStore false): the rows become the line's segments in start
    // order followed by one empty row; true. Store: rows whose four numbers
    // are all 0 (empty reads 0) are skipped; a row's start frequency below
    // the previous row's stop frequency fails with 4821 and its
    // start-frequency cell current, a stop below the start with 4822 and
    // its stop-frequency cell current; a failure leaves the line untouched
    // and returns false with the number and the text. When all rows pass
    // they replace the line's segments and the line is marked dirty.
    //
    // Before the order, every cell of a stored row must hold a number (4819
    // "%1 must be a number" with the cell's "Start Frequency" or the like)
    // within its range (11101 "%1 must be from %2 to %3"): frequencies from
    // 0 to maxFreq, amplitudes from minAmp to maxAmp, in the units the cells
    // are shown in; the refused cell becomes current.
    using CellRanges = LimitCellRanges;
    bool ExchangeSegments(CLimitLine* pLine, bool bStore, int* pErrorNumber = nullptr,
                          CString* pErrorText = nullptr, const CellRanges& ranges = {});

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // Whether the cell holds a number within its range (empty reads 0);
    // otherwise the error number and its text.
    bool bCheckCell(unsigned long nRow, unsigned long nCol, const CellRanges& ranges, int& nError,
                    CString& text) const;
};
