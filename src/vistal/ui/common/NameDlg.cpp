/*
 * Builds the name dialog's label, edit and OK and Cancel buttons at construction. When the dialog
 * opens, it fills in the caller's title and label and the buttons' lexicon texts, and hands the
 * edit to the check that enables OK while the edit is filled. DoDataExchange moves the name
 * between m_strName and the edit in both directions.
 */
#include "vistal/ui/common/NameDlg.h"

#include "lexicon/Lexicon.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CNameDlg::CNameDlg(const CString& title, const CString& label, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_strTitle(title), m_strLabel(label)
{
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QString::number(IDC_LABEL));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QString::number(IDC_NAME));
    QPushButton* ok = pMakeButton(IDOK);
    // As the default button, OK is the one that Enter presses while the edit has the focus.
    ok->setDefault(true);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pLabel, 0, 0);
    layout->addWidget(m_pName, 1, 0);
    layout->addWidget(ok, 0, 1);
    layout->addWidget(cancel, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    ResizeToTemplate(182, 55);
}

bool CNameDlg::OnInitDialog()
{
    setWindowTitle(ToQString(m_strTitle));
    m_pLabel->setText(ToQString(m_strLabel));
    // The buttons are found again by their control numbers as object names; their texts come from
    // the lexicon when the dialog opens, not at construction.
    findChild<QPushButton*>(QString::number(IDOK))
        ->setText(ToQString(LexLoadString(button_texts::IDS_OK)));
    findChild<QPushButton*>(QString::number(IDCANCEL))
        ->setText(ToQString(LexLoadString(button_texts::IDS_CANCEL)));
    CBaseDialog::OnInitDialog();
    EnableOkWhileFilled(m_pName);
    // With the whole name selected, the first key typed replaces a preset name outright.
    m_pName->selectAll();
    m_pName->setFocus();
    return true;
}

void CNameDlg::DoDataExchange(CDataExchange* pDX)
{
    QLineEdit* edit = pDX->PrepareEditCtrl(IDC_NAME);
    // Saving copies the edit's text unchanged, leading and trailing blanks included; loading
    // writes m_strName into the edit.
    if (pDX->m_bSaveAndValidate)
        m_strName = FromQString(edit->text());
    else
        edit->setText(ToQString(m_strName));
}
