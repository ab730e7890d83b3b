#pragma once
// CDataExchange: one exchange of a dialog's values between its members and
// its controls, as the dialogs of the system run it (UpdateData): towards the
// controls when a dialog shows its values, from the controls (saving and
// validating) when it takes them back.
//
// Controls are found by their control id (objectName). An exchange function
// that finds a bad value tells the user and calls Fail: the last control
// prepared takes the focus (an edit box with all its text selected) and
// CUserException ends the exchange, so that the dialog stays open with the
// field to correct. UpdateData catches it and answers false.
//
// User-interface thread only.

#include <functional>

class QLineEdit;
class QWidget;

class CDataExchange
{
public:
    CDataExchange(QWidget* pDlgWnd, bool bSaveAndValidate);

    // True while taking values from the controls.
    const bool m_bSaveAndValidate;
    QWidget* const m_pDlgWnd;

    // The control of that id, remembered as the one a failure returns to.
    // std::invalid_argument when the dialog has no such control.
    QWidget* PrepareCtrl(int nIDC);
    // As PrepareCtrl for an edit box (std::invalid_argument when it is none).
    QLineEdit* PrepareEditCtrl(int nIDC);

    // Gives the last control prepared the focus (selecting an edit box's
    // text) and throws CUserException.
    [[noreturn]] void Fail();

private:
    QWidget* m_pLastControl = nullptr;
};

// Runs an exchange over the dialog; false when a value was refused (the user
// has been told and the offending control has the focus).
bool UpdateData(QWidget* pDialog, bool bSaveAndValidate,
                const std::function<void(CDataExchange*)>& exchange);
