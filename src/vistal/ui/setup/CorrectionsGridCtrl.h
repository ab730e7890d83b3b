#pragma once
// CCorrectionsGridCtrl: the grid in which the user edits a device's
// correction table, one row a point: frequency in column 1, amplitude in
// column 2, points from row 1 under the headers "Frequency" and
// "Amplitude". Frequencies are shown in the frequency unit of the table
// last exchanged (the attached table, not owned; none at construction),
// amplitudes as the table holds them.
//
// A cell keeps its number as text, frequencies with 13 significant digits
// and amplitudes with 7, whatever decimals the column shows. Cells are
// edited with CNumericEditGX (control 1, real numbers, sign allowed) and the
// grid's row keys; Ctrl+V pastes the signals of the copy buffer as rows.
//
// Data: the grid model and the attached table. User-interface thread only.

#include "vistal/ui/common/GridView.h"

#include "platform/String.h"

class CAmpCorrection;

class CCorrectionsGridCtrl : public CGridView
{
public:
    static constexpr int NUMERIC_CONTROL = 1;

    explicit CCorrectionsGridCtrl(QWidget* pParent = nullptr);

    // Attaches the grid to the table, then loads it (bStore false: one row
    // a point in frequency order, then one empty row) or stores the rows
    // into it (the table's points replaced by every row whose frequency or
    // amplitude is not 0, the table marked dirty). A cell that holds no
    // number, or a frequency or amplitude beyond what a correction can be,
    // fails the store: the table is left as it was, the cell becomes current
    // and the error outputs get its number and text; false.
    bool ExchangeCorrections(CAmpCorrection* pTable, bool bStore, int* pErrorNumber = nullptr,
                             CString* pErrorText = nullptr);

    // Replaces the selected whole rows by the signals of the copy buffer:
    // one row a signal after the current row, with its frequency in the
    // table's unit and its A-B amplitude; a missing value leaves its cell
    // empty. Nothing happens when the buffer is empty.
    void Paste();

protected:
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CAmpCorrection* m_pTable = nullptr;
};
