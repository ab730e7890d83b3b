#pragma once
// CDeviceView: the property view of a device that is not a receiver
// (pre-amplifier, transducer, cable, LISN, other devices) in the resource
// and test-setup trees, on form 143. It shows the device's name, make (always
// "Vosbeck": the device's own make is neither shown nor changed), model,
// serial number, both calibration dates, notes, the frequency scale and units
// of its correction table, and the table itself in the corrections grid
// (control 1109), with frequencies in the view's current frequency unit.
// bUpdateObject writes the edits into the device and its table; the buttons
// Import... (1055) and Export... (1119) exchange the shown values with a
// correction text file (vistal/CorrectionFile.h) after a file dialog.
//
// Export writes what the view shows (rows with frequency 0 left out), dates
// as yyyy-MM-dd (with hh:mm:ss when the time is not midnight), and replaces
// the target only once the whole new file is written; a failure is reported.
// Import reads a file within bounds; its values become edits of the view, a
// date in neither the written form nor the user's locale form is reported
// and taken as now, an imported name is made unique in the device's folder
// (kept as it is without one), and the device is saved at once. Neither
// changes the element separator.
//
// Members: the node (the base's; not owned, valid while the tree shows it),
// the shown values (name, make, model, serial number, notes, antenna unit,
// dates, frequency scale index 0 linear / 1 log / -1 none, the view's current
// frequency unit) and the controls (Qt children). User-interface thread
// only.

#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "toolwell/Separators.h"
#include "units/Units.h"
#include "vistal/ui/common/TreeNodeView.h"

class CCorrectionFile;
class CCorrectionsGridCtrl;
class CDevice;
class QComboBox;

class CDeviceView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 143;
    // Controls.
    static constexpr int IDC_MAKE = 1093;
    static constexpr int IDC_MODEL = 1136;
    static constexpr int IDC_SERIAL = 1101;
    static constexpr int IDC_LAST_CAL = 1095;
    static constexpr int IDC_CAL_DUE = 1097;
    static constexpr int IDC_NAME = 1137;
    static constexpr int IDC_NOTES = 1107;
    static constexpr int IDC_GRID = 1109;
    static constexpr int IDC_LINEAR = 1115;
    static constexpr int IDC_LOG = 1114;
    static constexpr int IDC_FREQ_UNITS = 1117;
    static constexpr int IDC_AMP_UNITS = 1118;
    static constexpr int IDC_IMPORT = 1055;
    static constexpr int IDC_EXPORT = 1119;

    explicit CDeviceView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Shows a device (null or another node: nothing shown).
    void DisplayObject(CTreeNode* pNode) override;
    // Writes the edits into the device and its correction table.
    bool bUpdateObject() override;
    void SetFormText();

    // The frequency unit picked in 1117 becomes the view's: every non-zero
    // frequency of the grid is converted to it.
    void OnFreqUnitsChange();
    // The file dialogs, then Import / Export with the application's
    // separator option.
    void OnButtonImport();
    void OnButtonExport();
    // The text file at path; false when nothing was read or written (the
    // user has been told why).
    bool Import(const CString& path, SEPARATOR separator);
    bool Export(const CString& path, SEPARATOR separator);

    // The dates written into a file and read from one: yyyy-MM-dd, with
    // hh:mm:ss when the time is not midnight. Read also takes the user's
    // locale forms; false for a text that is neither.
    static CString sFileDate(const COleDateTime& when);
    static bool bReadFileDate(const CString& text, COleDateTime& when);

    CCorrectionsGridCtrl& GetGrid() const { return *m_pGrid; }
    FREQUNITS eGetFreqUnits() const { return m_eFreqUnits; }
    const CString& sGetName() const { return m_sName; }

private:
    CDevice* pGetDevice() const;
    // The values between the members and the controls.
    bool Exchange(bool bSaveAndValidate);
    void SelectFreqUnits(FREQUNITS units);
    void FillAmpUnits(int nList, AMPUNITS selected);
    // The shown values as a file, and a file's values into the view.
    void ToFile(CCorrectionFile& file) const;
    void FromFile(const CCorrectionFile& file);
    void TakeFileDate(const CString& text, unsigned int nLabel, COleDateTime& when);
    // The dialog's filter and default extension for this device.
    void FileFilter(bool bImport, CString& filter, CString& defExt) const;

    CString m_sName;
    CString m_sMake;
    CString m_sModel;
    CString m_sSerialNumber;
    CString m_sNotes;
    CString m_sAntennaUnit;
    COleDateTime m_lastCal;
    COleDateTime m_calDue;
    int m_nFreqScale = -1;
    FREQUNITS m_eFreqUnits = FREQ_MHZ;

    CCorrectionsGridCtrl* m_pGrid;
    QComboBox* m_pFreqUnits;
    QComboBox* m_pAmpUnits;
};
