#pragma once
// CAutoDeviceView: the property view of an automated device (the receiver),
// on form 142. It shows the device's name and number, make and model (read
// only), serial number, calibration dates and notes, and edits the
// communication interface (1103, editable, "GPIB0" offered), the bus address
// (1105) and the communication library (1019, by its display name). An empty
// interface or address is refused through the error box (1 / 4812).
//
// Check Device (1156) stores the view, saves the device, and asks the
// instrument through the asset server whether it answers and is a model the
// driver supports: the answer is shown captioned "Check Device" and marks the
// device valid or invalid (also after a driver error); a receiver without a
// serial number takes the instrument's. A receiver that another program
// holds, or whose asset server could not be reached, is told once by the
// receiver (11290, 11280) and keeps its state (CDeviceCheck). The interface and address reach the
// driver only inside a resource name the bus library checks.
//
// Members: the node (the base's; not owned, valid while the tree shows it),
// the shown values and the combo boxes (Qt children). User-interface thread
// only; the check runs on it.

#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "vistal/ui/common/TreeNodeView.h"
#include "vistal/ui/setup/DeviceCheck.h"

class CAutoDevice;
class CDataExchange;
class QComboBox;

class CAutoDeviceView : public CTreeNodeView
{
public:
    static constexpr unsigned int TEMPLATE = 142;
    static constexpr int IDC_NAME = 1137;
    static constexpr int IDC_MAKE = 1093;
    static constexpr int IDC_MODEL = 1136;
    static constexpr int IDC_SERIAL = 1101;
    static constexpr int IDC_LAST_CAL = 1095;
    static constexpr int IDC_CAL_DUE = 1097;
    static constexpr int IDC_NOTES = 1107;
    static constexpr int IDC_INTERFACE = 1103;
    static constexpr int IDC_ADDRESS = 1105;
    static constexpr int IDC_LIBRARY = 1019;
    static constexpr int IDC_CHECK = 1156;

    explicit CAutoDeviceView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Shows an automated device (null or another node: nothing shown).
    void DisplayObject(CTreeNode* pNode) override;
    bool bUpdateObject() override;
    void SetFormText();
    void OnCheckDevice();

private:
    CAutoDevice* pGetDevice() const;
    void DoDataExchange(CDataExchange* pDX);
    // Shows the box captioned "Check Device".
    void CheckMessage(unsigned int nId, unsigned int nIcon, const CString& text);
    // Whether a step of Check Device answered; otherwise tells the failure
    // that is the device's (nNotAnsweredId when it did not answer) and marks
    // the device invalid.
    bool bAnswered(CDeviceCheck::ANSWER answer, unsigned int nNotAnsweredId);
    // Stores the check's result in the device through the library's one
    // write: its valid mark, and the receiver's own serial number where the
    // device as stored has none (not empty: read from the receiver).
    void StoreCheckResult(bool bValid, const CString& serialNumber);

    CString m_sName;
    CString m_sMake;
    CString m_sModel;
    CString m_sSerialNumber;
    COleDateTime m_lastCal;
    COleDateTime m_calDue;
    CString m_sNotes;
    CString m_sInterface;
    CString m_sAddress;
    CString m_sLibrary;

    QComboBox* m_pInterface;
    QComboBox* m_pLibrary;
};
