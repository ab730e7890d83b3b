/*
 * Modal dialog for a trace's name, its colour and a choice between two radio buttons. The
 * constructor builds the widgets and lays them out, naming each one by its control id.
 * OnInitDialog sets the texts and the colour and reads the saved placement. DoDataExchange moves
 * the name and the radio choice between the controls and the members. OnOK refuses names of
 * existing AB traces before it takes the colour and closes.
 */
#include "vistal/ui/graph/TracePropsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/ControlExchange.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_TITLE = 1503;
constexpr unsigned int IDS_NAME = 1454;
constexpr unsigned int IDS_REPLACE = 1515;
constexpr unsigned int IDS_MAX_HOLD = 1516;
constexpr unsigned int IDS_WHEN_COMPLETE = 1511;
constexpr unsigned int IDS_AB_TRACE_NAME = 4907;

QString text(unsigned int id)
{
    return ToQString(LexLoadString(id));
}

// Names each widget by its control id as a decimal string, which is how OnInitDialog finds the
// buttons again with findChild.
template <class W> W* control(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
} // namespace

CTracePropsDlg::CTracePropsDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    m_pLabel = control(new QLabel(this), IDC_LABEL);
    m_pName = control(new QLineEdit(this), IDC_NAME);
    m_pGroup = control(new QGroupBox(this), IDC_GROUP);
    m_pReplace = control(new QRadioButton(m_pGroup), IDC_REPLACE);
    m_pMaxHold = control(new QRadioButton(m_pGroup), IDC_MAX_HOLD);
    // A placeholder carrying the colour control's id and a minimum size, kept in the third column
    // of the name row.
    auto* colourPlace = control(new QWidget(this), IDC_COLOUR);
    colourPlace->setMinimumSize(48, 22);
    QPushButton* ok = pMakeButton(IDOK);
    ok->setDefault(true);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    QPushButton* help = pMakeButton(IDC_HELP);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });

    auto* radios = new QVBoxLayout(m_pGroup);
    radios->addWidget(m_pReplace);
    radios->addWidget(m_pMaxHold);
    auto* nameRow = new QGridLayout;
    nameRow->addWidget(m_pLabel, 0, 0);
    nameRow->addWidget(m_pName, 0, 1);
    nameRow->addWidget(colourPlace, 0, 2);
    nameRow->setColumnStretch(1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(m_pGroup);
    left->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    ResizeToTemplate(194, 87);
    // The picker is made after the layout with IDC_COLOUR and DEFAULT_COLOUR; OnInitDialog later
    // sets it to m_crColor.
    m_pColour = new CColorPickerCtrl;
    m_pColour->Create(IDC_COLOUR, this, DEFAULT_COLOUR);
}

bool CTracePropsDlg::OnInitDialog()
{
    bReadDisplayFromRegistry(this, PLACEMENT);
    m_pColour->SetColor(m_crColor);
    setWindowTitle(text(IDS_TITLE));
    m_pLabel->setText(text(IDS_NAME));
    m_pReplace->setText(text(IDS_REPLACE));
    m_pMaxHold->setText(text(IDS_MAX_HOLD));
    m_pGroup->setTitle(text(IDS_WHEN_COMPLETE));
    findChild<QPushButton*>(QString::number(IDOK))->setText(text(button_texts::IDS_OK));
    findChild<QPushButton*>(QString::number(IDCANCEL))->setText(text(button_texts::IDS_CANCEL));
    findChild<QPushButton*>(QString::number(IDC_HELP))->setText(text(button_texts::IDS_HELP));
    CBaseDialog::OnInitDialog();
    EnableOkWhileFilled(m_pName);
    m_pName->selectAll();
    m_pName->setFocus();
    return true;
}

void CTracePropsDlg::DoDataExchange(CDataExchange* pDX)
{
    QLineEdit* edit = pDX->PrepareEditCtrl(IDC_NAME);
    if (pDX->m_bSaveAndValidate)
        m_strName = FromQString(edit->text());
    else
        edit->setText(ToQString(m_strName));
    // m_nCreateStatus holds the chosen button's position in this list: 0 for the replace button, 1
    // for the max-hold button.
    DDX_Radio(pDX, {IDC_REPLACE, IDC_MAX_HOLD}, m_nCreateStatus);
}

bool CTracePropsDlg::bIsABTrace(const CString& name)
{
    // True only when a session exists and holds a composite trace of that name whose type is AB;
    // without a session any name passes.
    CSession* test = pGetSession();
    CCompositeTrace* trace = test ? test->pGetCompositeTrace(name) : nullptr;
    return trace && trace->eGetType() == TRACETYPE_AB;
}

void CTracePropsDlg::OnOK()
{
    // The placement is saved before validation, so it is kept even when the name is refused and
    // the dialog stays open.
    bWriteDisplayToRegistry(this, PLACEMENT);
    if (!UpdateData(true))
        return;
    // A name used by an AB trace is refused: the user gets a message, the name is selected again,
    // and the dialog stays open without taking the colour.
    if (bIsABTrace(m_strName))
    {
        CMessageBoxRequest request;
        request.sText = LexLoadString(IDS_AB_TRACE_NAME);
        request.nType = MB_OK | MB_ICONEXCLAMATION;
        request.nId = IDS_AB_TRACE_NAME;
        request.pParent = this;
        user_messages::Get().nMessageBox(request);
        m_pName->selectAll();
        m_pName->setFocus();
        return;
    }
    // The colour is read from the picker only on success, so Cancel leaves m_crColor as it was.
    m_crColor = m_pColour->GetColor();
    EndDialog(IDOK);
}

// Also the close box's handler (the base's OnClose).
void CTracePropsDlg::OnCancel()
{
    // The placement is saved on cancel as well, so it is kept whichever way the dialog closes.
    bWriteDisplayToRegistry(this, PLACEMENT);
    CBaseDialog::OnCancel();
}

void CTracePropsDlg::OnHelp()
{
    // Help is sent as a command to the main window; nothing happens when there is no application
    // or no main window.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}
