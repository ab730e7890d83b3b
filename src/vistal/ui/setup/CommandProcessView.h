#pragma once
// CCommandProcessView: the property view of a bus command step of a test
// sequence (CCommandProcess), on form 155. It edits the command text (1238),
// the bus type (1019), bus id (1021) and bus address (1020), the delay in
// seconds (numeric edit 1239, "Delay Time") and the command terminator
// (1022). The step stores the bus type, bus id and terminator as their
// display texts; the view turns them into the enumerations below to fill the
// lists that depend on them.
//
// The bus-type list offers "ZRIB" and "GPIB" only. A step whose stored type
// is "Serial" shows COM1 to COM8 as bus ids and an empty, disabled address
// list, and "ZRIB" selected as its type, which is what leaving the view then
// writes (a wrong resource fails visibly when the step runs). A stored type
// that is none of the three known texts leaves the id and address lists as
// they were. A delay that is no number refuses the store (4819, naming "Delay
// Time"); an accepted delay is cut to whole seconds toward zero, and one
// beyond the range of the stored seconds is held at its nearest end.
//
// Data: the node and the test (the bases'; not owned, valid while the tree
// shows them), the six shown values (command, bus id "0", bus type, delay 0,
// bus address, terminator after construction, then the defaults of the first
// update: "ZRIB", "0", "18", "CR") and the controls (Qt children). Only a
// user's choice in the bus-type list (not a refill) rebuilds the lists.
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/ProcessView.h"

class CCommandProcess;
class QComboBox;

// The bus of a command step; the item data of the bus-type list.
// A fixed underlying type: a value outside the list is representable and is
// reported by the view rather than being undefined.
enum BUS_TYPE : int
{
    BUS_TYPE_ZRIB = 0,
    BUS_TYPE_GPIB = 1,
    BUS_TYPE_SERIAL = 2
};

// The end of a command; the item data of the terminator list.
enum COMMAND_TERMINATOR_TYPE : int
{
    COMMAND_TERMINATOR_CR = 0,
    COMMAND_TERMINATOR_LF = 1,
    COMMAND_TERMINATOR_CRLF = 2
};

class CCommandProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 155;
    static constexpr int IDC_COMMAND_LABEL = 1233;
    static constexpr int IDC_COMMAND = 1238;
    static constexpr int IDC_BUS_TYPE_LABEL = 1234;
    static constexpr int IDC_BUS_TYPE = 1019;
    static constexpr int IDC_BUS_ID_LABEL = 1235;
    static constexpr int IDC_BUS_ID = 1021;
    static constexpr int IDC_BUS_ADDRESS_LABEL = 1241;
    static constexpr int IDC_BUS_ADDRESS = 1020;
    static constexpr int IDC_DELAY_LABEL = 1236;
    static constexpr int IDC_DELAY = 1239;
    static constexpr int IDC_DELAY_UNIT = 1246;
    static constexpr int IDC_TERMINATOR_LABEL = 1237;
    static constexpr int IDC_TERMINATOR = 1022;
    // Entries of the bus id and address lists of ZRIB and GPIB: "0" to "29".
    static constexpr int BUS_NUMBERS = 30;
    // Serial ports listed: COM1 to COM8.
    static constexpr int SERIAL_PORTS = 8;

    explicit CCommandProcessView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows a command step (another node shows empty values).
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the six settings into the step; false, changing nothing, when
    // the delay is no number.
    bool bUpdateObject() override;

    // The defaults shown when the view is made.
    void InitValues();
    // Fills the bus-type list and, for a known type, the id and address
    // lists, selecting the type (an unknown type is reported, 884).
    void SetupBusInfo(BUS_TYPE eBusType, const CString& sBusId, const CString& sBusAddress);
    // The id and address lists for the type that is the item data at a
    // position of the bus-type list.
    void SetupBusInfo(int nIndex, const CString& sBusId, const CString& sBusAddress);
    // Each fills its list for the type (an unknown type: the id list stays
    // empty) and selects the text given, or the first entry.
    void SetupBusID(BUS_TYPE eBusType, const CString& sBusId);
    void SetupBusAddress(BUS_TYPE eBusType, const CString& sBusAddress);
    // Fills the terminator list and selects the type (an unknown type is
    // reported, 888, and the first entry selected).
    void SetupCommandTerminator(COMMAND_TERMINATOR_TYPE eTerminator);
    void SetFormText();
    // The user chose another entry of the bus-type list.
    void OnSelchangeComboBusType();

    const CString& sGetCommand() const { return m_strCommand; }
    const CString& sGetBusType() const { return m_strBusType; }
    const CString& sGetBusId() const { return m_strBusId; }
    const CString& sGetBusAddress() const { return m_strBusAddress; }
    double dGetDelay() const { return m_dDelay; }
    const CString& sGetTerminator() const { return m_strTerminator; }

private:
    CCommandProcess* pGetProcess() const;
    // Runs the exchange; false when a value was refused.
    bool bExchange(bool bSave);
    QComboBox& Combo(int nId) const;
    void ShowError(unsigned int nText, unsigned int nIcon);

    CString m_strCommand;
    CString m_strBusId = "0";
    CString m_strBusType;
    double m_dDelay = 0;
    CString m_strBusAddress;
    CString m_strTerminator;
};
