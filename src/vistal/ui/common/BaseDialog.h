#pragma once
// CBaseDialog: the base of the system's dialogs, modal or modeless. A modal
// dialog lives on its caller's stack and runs with DoModal; a modeless one
// is made on the heap, marked with SetModelessFlag(true), prepared with
// Create and shown by its owner.
//
// OK runs the data exchange from the controls (DoDataExchange through
// UpdateData) and stays open when a value is refused. Otherwise a modal
// dialog ends with IDOK; a modeless one destroys itself. Cancel, Escape and
// the close box end a modal dialog with IDCANCEL; a modeless one destroys
// itself. A modeless dialog that destroys itself is hidden and deleted when
// control returns to the event loop: its owner holds it through a QPointer,
// which clears then, and never deletes it itself. A modal one is never
// deleted by the base.
//
// Data: the template number (the dialog's objectName), the modeless flag
// (false after construction) and the background colour (the button-face
// colour after construction), painted behind the controls only; controls
// keep their own colours. Controls carry their control ids as objectName
// (OK 1, Cancel 2). Nothing here reads or writes a placement: derived
// dialogs do, each under a profile name of its own.
//
// User-interface thread only.

#include "platform/String.h"
#include "widgery/ui/ColorRef.h"

#include <QDialog>

class CDataExchange;
class QLineEdit;
class QPushButton;

class CBaseDialog : public QDialog
{
public:
    explicit CBaseDialog(QWidget* pParent = nullptr);
    CBaseDialog(unsigned int nTemplateId, QWidget* pParent);
    ~CBaseDialog() override;

    // The colour painted behind the controls.
    virtual void SetBackgroundColor(COLORREF colour);
    virtual void SetModelessFlag(bool bModeless);
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    bool bGetModelessFlag() const { return m_bModeless; }
    unsigned int nGetTemplateId() const { return m_nTemplateId; }

    // Modal: prepares the dialog (OnInitDialog) and runs it; IDOK, IDCANCEL
    // or the code given to EndDialog.
    int DoModal();
    // Modeless: takes the template number and prepares the dialog
    // (OnInitDialog) without showing it. False when it was prepared before.
    virtual bool Create(unsigned int nTemplateId, QWidget* pParent = nullptr);
    // Ends a modal dialog with that code.
    void EndDialog(int nResult);
    // Hides the dialog; a modeless one is then deleted (see above).
    void DestroyWindow();

    // Runs the data exchange: from the controls (true) or into them
    // (false); false when a value was refused.
    bool UpdateData(bool bSaveAndValidate = true);

    // The handlers of OK, Cancel and the close box.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Fills the controls when the dialog opens: the base moves the values
    // into the controls; true.
    virtual bool OnInitDialog();
    // Exchanges the dialog's values with its controls; the base has none.
    virtual void DoDataExchange(CDataExchange* pDX);
    // Called once a modeless dialog's window is gone, just before it is
    // deleted.
    virtual void PostNcDestroy() {}

    // A push button with the control id as objectName.
    QPushButton* pMakeButton(int nId);
    // Keeps the OK button (control 1) enabled only while the edit holds at
    // least one character: evaluated now, at every change of its text and
    // whenever it gains the focus.
    void EnableOkWhileFilled(QLineEdit* pEdit);
    // Sizes the dialog as its template, given in dialog units (a quarter of
    // the font's average character width, an eighth of its height).
    void ResizeToTemplate(int nWidthUnits, int nHeightUnits);

    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    unsigned int m_nTemplateId = 0;
    bool m_bModeless = false;
    bool m_bCreated = false;
    bool m_bDestroying = false;
    COLORREF m_crBackground;
};
