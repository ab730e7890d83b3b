/*
 * Builds the OK, Cancel and Help row in the constructor but creates the view only in OnInitDialog,
 * so the view exists from initialisation until OK or Cancel ends the dialog. OK and Cancel both
 * write the placement first and then delete the view before EndDialog. OK returns early, leaving
 * the dialog and view open, when there is no view or the view refuses its values; the process is
 * started only after the view has written it back.
 */
#include "vistal/ui/report/TraceMathDlg.h"

#include "lexicon/Lexicon.h"
#include "processes/plottel/TraceMathProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/report/TraceMathView.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_TRACE_MATH_CAPTION = 1524; // "Trace Operations"
constexpr int TRACE_MATH_WIDTH = 319;
constexpr int TRACE_MATH_HEIGHT = 199;
} // namespace

CTraceMathDlg::CTraceMathDlg(CSession*, CTraceMathProcess& process, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_pProcess(&process)
{
    // Sets the size before the layout and the saved placement are applied, so a stored placement
    // can override it.
    ResizeToTemplate(TRACE_MATH_WIDTH, TRACE_MATH_HEIGHT);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = pMakeButton(IDOK);
    ok->setDefault(true);
    buttons->addWidget(ok);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    buttons->addWidget(cancel);
    QPushButton* help = pMakeButton(ID_HELP);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    // Reads the placement only after all buttons and the layout exist, so it applies to the
    // finished dialog.
    bReadDisplayFromRegistry(this, PLACEMENT_SECTION, 0);
}

bool CTraceMathDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // Uses the application's current session for the view, not the constructor's session argument,
    // which the dialog never stores.
    m_pView = new CTraceMathView(::pGetSession(), m_pProcess, this);
    m_pView->DisplayObject(m_pProcess, ::pGetSession());
    setWindowTitle(ToQString(LexLoadString(IDS_TRACE_MATH_CAPTION)));
    // Finds each button by its id written as a decimal object name; a button not found this way
    // keeps whatever text it already has.
    for (const auto& [id, text] :
         {std::pair{IDOK, button_texts::IDS_OK}, std::pair{IDCANCEL, button_texts::IDS_CANCEL},
          std::pair{ID_HELP, button_texts::IDS_HELP}})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
            button->setText(ToQString(LexLoadString(text)));
    return true;
}

void CTraceMathDlg::DropView()
{
    delete m_pView;
    m_pView = nullptr;
}

void CTraceMathDlg::OnOK()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    // Writes the placement before validating, so it is saved even when the view refuses and the
    // dialog stays open.
    if (!m_pView || !m_pView->bUpdateObject())
        return;
    // Runs the process while the view still exists; the view is deleted only after Start returns.
    m_pProcess->Start();
    DropView();
    EndDialog(IDOK);
}

void CTraceMathDlg::OnCancel()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
    DropView();
    EndDialog(IDCANCEL);
}

void CTraceMathDlg::OnHelp()
{
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}
