#pragma once
// CTracePropsDlg: the modal dialog (template 130) in which the user names
// the receiver trace, chooses how its results join existing data and picks
// its colour. The caller sets the name, the create status and the colour
// before DoModal and reads them after IDOK.
//
// Controls: label 1002, name edit 1004, group box 1403 with the radio
// buttons 1133 (create status 0: replace existing data) and 1399 (1: add
// with max hold), the colour picker in place of 1132, OK 1, Cancel 2 and
// Help 3. OK is
// enabled only while the name edit holds text (at opening, on every change
// and when the edit gains the focus).
//
// OK refuses the name of an A-B trace of the current test (message 4907)
// and stays open with the name selected. The placement is read under the
// profile name "GetTraceDlg" when the dialog opens and written there by OK
// (before anything is checked, so also when the name is refused), Cancel
// and the close box.
//
// Data: the name (empty after construction), the create status (-1 after
// construction: no radio button checked) and the colour (pure blue after
// construction), shown in a colour picker that takes the place of control
// 1132.
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"
#include "widgery/ui/WindowPersistence.h"

class CColorPickerCtrl;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CTracePropsDlg : public CBaseDialog, public virtual CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 130;
    static constexpr int IDC_HELP = 3;
    static constexpr int IDC_LABEL = 1002;
    static constexpr int IDC_NAME = 1004;
    static constexpr int IDC_COLOUR = 1132;
    static constexpr int IDC_REPLACE = 1133;
    static constexpr int IDC_MAX_HOLD = 1399;
    static constexpr int IDC_GROUP = 1403;
    static constexpr COLORREF DEFAULT_COLOUR = RGB(0, 0, 255);
    // The profile name of the placement.
    static constexpr const char* PLACEMENT = "GetTraceDlg";
    // The main window's command that opens the help contents.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;

    explicit CTracePropsDlg(QWidget* pParent = nullptr);

    CString m_strName;
    int m_nCreateStatus = -1;
    COLORREF m_crColor = DEFAULT_COLOUR;

    void OnOK() override;
    void OnCancel() override;
    void OnHelp();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Whether the current test holds an A-B trace of that name.
    static bool bIsABTrace(const CString& name);

    QLabel* m_pLabel;
    QLineEdit* m_pName;
    QGroupBox* m_pGroup;
    QRadioButton* m_pReplace;
    QRadioButton* m_pMaxHold;
    CColorPickerCtrl* m_pColour;
};
