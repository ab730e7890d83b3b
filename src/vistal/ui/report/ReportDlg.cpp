/*
 * Builds the report dialog's button row and routes each button to a handler. The embedded
 * CReportProcessView is made in OnInitDialog. On Cancel, Close or destruction it writes its
 * settings back into the process and is then deleted. Print and Preview both run PrepareForRun
 * first, which pulls the view's edits into the process and may switch to the process the view
 * holds. Preview composes into a local CReportGen and either hands it to the hook or runs it
 * modally.
 */
#include "vistal/ui/report/ReportDlg.h"

#include "lexicon/Lexicon.h"
#include "processes/quillet/ReportProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/report/ReportGen.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/report/ReportTexts.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace
{
constexpr unsigned int IDS_NOT_COMPOSED = 11060; // "The report could not be composed."
constexpr int REPORT_DLG_WIDTH = 329;
constexpr int REPORT_DLG_HEIGHT = 254;
} // namespace

CReportDlg::CReportDlg(CSession* pSession, CReportProcess* pProcess, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_pSession(pSession), m_pReportProcess(pProcess)
{
    ResizeToTemplate(REPORT_DLG_WIDTH, REPORT_DLG_HEIGHT);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Each button is made by pMakeButton, added after the stretch so the row sits at the right,
    // and wired to a handler that receives this dialog.
    auto add = [this, buttons](int id, auto handler)
    {
        QPushButton* button = pMakeButton(id);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this, handler] { handler(this); });
        return button;
    };
    add(ID_PRINT, [](CReportDlg* dlg) { dlg->OnButtonPrint(); })->setDefault(true);
    add(ID_PREVIEW, [](CReportDlg* dlg) { dlg->OnButtonPrintPreview(); });
    add(ID_PAGE_SETUP, [](CReportDlg* dlg) { dlg->OnButtonPagesetup(); });
    add(ID_DONE, [](CReportDlg* dlg) { dlg->OnButtonDone(); });
    add(ID_HELP, [](CReportDlg* dlg) { dlg->Onhelp(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
}

CReportDlg::~CReportDlg()
{
    DropView();
}

bool CReportDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // The view is made only here, after the buttons exist, because it places itself against the
    // dialog's Preview button; the trailing 1 puts it in dialog mode.
    m_pView = new CReportProcessView(m_pSession, this, m_pReportProcess, 1);
    m_pView->DisplayObject(m_pReportProcess, m_pSession);
    SetFormText();
    return true;
}

void CReportDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(report_texts::IDS_REPORT)));
    // Each button is looked up by the decimal text of its id; a button that is not found keeps its
    // old text.
    for (const auto& [id, text] :
         {std::pair{ID_PRINT, 1488u}, std::pair{ID_PREVIEW, 1317u}, std::pair{ID_PAGE_SETUP, 1316u},
          std::pair{ID_DONE, 1482u}, std::pair{ID_HELP, 1442u}})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
            button->setText(ToQString(LexLoadString(text)));
}

void CReportDlg::PrepareForRun()
{
    if (m_pView)
    {
        // The view's fields go into the process first; if the view holds a process, that one
        // replaces the pointer given at construction.
        m_pView->bUpdateObject();
        if (CReportProcess* process = m_pView->pGetReportProcess())
            m_pReportProcess = process;
    }
    if (!m_pReportProcess)
        return;
    // Without a process, Print answers false and Preview returns false before composing.
    m_pReportProcess->SetSession(m_pSession);
    m_pReportProcess->SetInteractive(true);
}

bool CReportDlg::OnButtonPrint()
{
    CWaitCursor wait;
    PrepareForRun();
    return m_pReportProcess && m_pReportProcess->bStartReport();
}

bool CReportDlg::OnButtonPrintPreview()
{
    CWaitCursor wait;
    // The preview window exists before composing starts; if composing fails, it is destroyed
    // unshown when the function returns.
    CReportGen preview(nullptr);
    PrepareForRun();
    if (!m_pReportProcess)
        return false;
    try
    {
        m_pReportProcess->PreviewStart();
    }
    catch (const std::exception& e) // the test could not be read, out of memory
    {
        ExceptionMessage(IDS_NOT_COMPOSED, &e, this);
        return false;
    }
    preview.SetReportData(m_pReportProcess->sGetAllReport());
    // With a hook set, the window is handed over instead of running modally, so the caller decides
    // whether it is drawn or closed.
    if (m_previewHook)
        m_previewHook(preview);
    else
        preview.DoModal();
    return true;
}

void CReportDlg::OnButtonPagesetup()
{
    DoPageSetupReported();
}

void CReportDlg::OnButtonDone()
{
    OnClose();
}

void CReportDlg::Onhelp()
{
    // Help goes to the main window as a help-contents command; with no application or no main
    // window, nothing happens.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}

void CReportDlg::DropView()
{
    if (!m_pView)
        return;
    // The view is written into the process before it is deleted, so the process keeps the
    // settings; clearing the pointer makes a second call, such as Close followed by the
    // destructor, do nothing.
    m_pView->bUpdateObject();
    delete m_pView;
    m_pView = nullptr;
}

void CReportDlg::OnOK()
{
    OnButtonPrint();
}

void CReportDlg::OnCancel()
{
    DropView();
    CBaseDialog::OnCancel();
}

void CReportDlg::OnClose()
{
    DropView();
    CBaseDialog::OnClose();
}
