#pragma once
// CLimitLineView: the property view of a limit line in the resource and
// test-setup trees, on form 101. It shows the line's name on graph (the name
// when the line has no short name), its title (name and number), its
// frequency and amplitude scales and units, its default margin, its notes
// and its segments in the limit grid (control 1150), whose numbers are in
// the units picked in the view. Picking another unit converts the grid's
// numbers at once (every non-zero frequency cell, or every amplitude cell
// that holds a value); the line's own units change only when the view is
// stored.
//
// bUpdateObject validates and writes the form into the line: an empty name
// on graph (4817) or a segment the grid refuses (4821, 4822) shows the error
// box, whose OK keeps the user in the view and whose "Cancel (Undo Edit)"
// shows the stored line again; a margin that is no whole number is refused
// by the exchange. Export... (1410) stores and validates first and then
// writes the ".lim" file, replacing the target only once the whole new file
// is written (a failure is reported and leaves the old file); Import...
// (1411) reads a file into a new line, gives it a name unique in the shown
// line's folder (kept as it is without one), copies it into the shown line
// and saves that at once.
//
// Members: the node (the base's; not owned, valid while the tree shows it),
// the shown values (name on graph, title, notes, unit texts, scale indexes 0
// linear / 1 log / -1 none, margin), the units the grid holds its numbers in,
// and the controls (Qt children). User-interface thread only.

#include "platform/String.h"
#include "toolwell/Separators.h"
#include "units/Units.h"
#include "vistal/ui/common/TreeNodeView.h"

class CDataExchange;
class CLimitGridCtrl;
class CLimitLine;
class QComboBox;

class CLimitLineView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 101;
    // Controls.
    static constexpr int IDC_NAME_ON_GRAPH = 1142;
    static constexpr int IDC_TITLE = 1140;
    static constexpr int IDC_NOTES = 1107;
    static constexpr int IDC_FREQ_LINEAR = 1115;
    static constexpr int IDC_FREQ_LOG = 1114;
    static constexpr int IDC_AMP_LINEAR = 1116;
    static constexpr int IDC_AMP_LOG = 1113;
    static constexpr int IDC_FREQ_UNITS = 1117;
    static constexpr int IDC_AMP_UNITS = 1118;
    static constexpr int IDC_MARGIN = 1144;
    static constexpr int IDC_GRID = 1150;
    static constexpr int IDC_EXPORT = 1410;
    static constexpr int IDC_IMPORT = 1411;

    explicit CLimitLineView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Shows a limit line (null or another node: nothing shown).
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override;
    void SetFormText();

    // The unit picked in 1117 / 1118 becomes the grid's.
    void OnSelectFreqUnits();
    void OnSelectAmpUnits();
    // The file dialogs, then Export / Import with the application's
    // separator option.
    void OnExportLimit();
    void OnImportLimit();
    // The ".lim" file at path; false when nothing was written or read (the
    // user has been told why, unless the store was refused).
    bool Export(const CString& path, SEPARATOR separator);
    bool Import(const CString& path);

    CLimitGridCtrl& GetGrid() const { return *m_pGrid; }
    FREQUNITS eGetGridFreqUnits() const { return m_eGridFreqUnits; }
    AMPUNITS eGetGridAmpUnits() const { return m_eGridAmpUnits; }

private:
    CLimitLine* pGetLine() const;
    void DoDataExchange(CDataExchange* pDX);
    bool bRefuse(int nError, const CString& text);
    // The decimals of the amplitude columns for the grid's amplitude unit.
    void SetAmpDecimals();

    CString m_sNameOnGraph;
    CString m_sTitle;
    CString m_sNotes;
    CString m_sAmpUnits;
    CString m_sFreqUnits;
    int m_nAmpScale = -1;
    int m_nFreqScale = -1;
    int m_nMargin = 0;
    FREQUNITS m_eGridFreqUnits = FREQ_MHZ;
    AMPUNITS m_eGridAmpUnits = AMP_DBUV;

    CLimitGridCtrl* m_pGrid;
    QComboBox* m_pFreqUnits;
    QComboBox* m_pAmpUnits;
};
