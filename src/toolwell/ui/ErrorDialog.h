#pragma once
// CErrorDialog: asks whether the user accepts an error or undoes the edit.
// The answer is true when the dialog opens; OK keeps it true, Cancel (or
// Escape) makes it false.

#include "platform/String.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class CErrorDialog : public QDialog
{
public:
    // String ids of the dialog's texts.
    static constexpr unsigned int IDS_TITLE = 736;  // "Error Message"
    static constexpr unsigned int IDS_OK = 1440;    // "OK"
    static constexpr unsigned int IDS_CANCEL = 737; // "Cancel (Undo Edit)"

    CErrorDialog(QWidget* pParent, const CString& text);

    bool bGetAnswer() const { return m_bAnswer; }
    QPushButton* pGetOkButton() const { return m_pOk; }
    QPushButton* pGetCancelButton() const { return m_pCancel; }
    // The text as given; the label may show it with break opportunities added.
    const QString& sGetText() const { return m_sText; }
    QLabel* pGetTextLabel() const { return m_pText; }

    void accept() override;
    void reject() override;

private:
    bool m_bAnswer = true;
    QString m_sText;
    QLabel* m_pText;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};
