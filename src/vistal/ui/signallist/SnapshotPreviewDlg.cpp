/*
 * Shows one stored snapshot in an editable rich-text view and writes the edited text back into the
 * session when the dialog ends. The constructor reads the text and makes the five bottom buttons.
 * OnInitDialog then builds the format bar and editor, applies the application's paper size and
 * margins, loads the text and records whether it could be read. Layout runs on every resize: it
 * places the buttons right to left along the bottom and fits the editor between the bar and them.
 * Every ending passes through done and then SaveSnapshot.
 */
#include "vistal/ui/signallist/SnapshotPreviewDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/HiddenDlg.h"
#include "vistal/ui/common/RichTextBox.h"
#include "vistal/ui/signallist/SignalListTexts.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/FormatBar.h"
#include "widgery/ui/QtText.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QResizeEvent>

#include <stdexcept>

namespace
{
// "Nothing was printed: there is no printer, and the file %1 could not be written."
// The buttons along the bottom, from the right edge leftwards.
constexpr int BOTTOM_BUTTONS[] = {
    CSnapshotPreviewDlg::IDC_CLOSE, CSnapshotPreviewDlg::IDC_COPY, CSnapshotPreviewDlg::IDC_EXPORT,
    CSnapshotPreviewDlg::IDC_PAGE_SETUP, CSnapshotPreviewDlg::IDC_PRINT};
} // namespace

CSnapshotPreviewDlg::CSnapshotPreviewDlg(CSession* pSession, const CString& sName, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_pSession(pSession), m_sName(sName)
{
    // The text is read before any control exists. Without a session m_sText stays empty, and
    // SaveSnapshot later writes nothing.
    if (m_pSession)
        m_pSession->GetSnapshot(m_sName, m_sText);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    connect(pMakeButton(IDC_PRINT), &QPushButton::clicked, this, [this] { OnButtonPrint(); });
    connect(pMakeButton(IDC_EXPORT), &QPushButton::clicked, this, [this] { OnButtonExport(); });
    connect(pMakeButton(IDC_COPY), &QPushButton::clicked, this, [this] { OnButtonCopy(); });
    connect(pMakeButton(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnButtonClose(); });
    connect(pMakeButton(IDC_PAGE_SETUP), &QPushButton::clicked, this,
            [this] { OnButtonPageSetup(); });
    ResizeToTemplate(400, 260);
}

bool CSnapshotPreviewDlg::OnInitDialog()
{
    // The bar and editor are made here rather than in the constructor, so Layout must tolerate
    // their absence until this has run.
    CBaseDialog::OnInitDialog();
    m_pFormatBar = new CFormatBar(ID_FORMAT_BAR, this);
    m_pFormatBar->setObjectName(QString::number(CToolBarEx::AFX_IDW_TOOLBAR));
    const int bar = m_pFormatBar->sizeHint().height();
    m_pFormatBar->setGeometry(0, 0, width(), bar);

    m_pEditor = new CEMCRichEditView(
        this, QRect(GAP, bar + GAP, width() - 2 * GAP, height() - bar - 2 * GAP));
    m_pFormatBar->SetOwner(m_pEditor);
    SetFormText();

    if (IApplication* app = pGetApp())
    {
        const CPageSize paper = app->GetPaperSize();
        const CPageRect margins = app->GetPageMargins();
        m_pEditor->m_sizePaper = QSize(paper.cx, paper.cy);
        m_pEditor->m_rectMargin =
            QMargins(margins.left, margins.top, margins.right, margins.bottom);
    }
    m_pEditor->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // SaveSnapshot relies on this flag: text that SetTextRTF refused is not written back unless
    // the user edits, so an unreadable snapshot is not replaced by empty content.
    m_bTextRead = m_pEditor->SetTextRTF(m_sText);
    // Clearing the flag after loading means isModified later reflects only the user's own edits.
    m_pEditor->document()->setModified(false);
    Layout();
    return true;
}

void CSnapshotPreviewDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(1498) + ": " + m_sName));
    SetFormTexts(*this, {{IDC_PRINT, 1488},
                         {IDC_EXPORT, 1456},
                         {IDC_COPY, 1447},
                         {IDC_CLOSE, 1482},
                         {IDC_PAGE_SETUP, 1316}});
}

void CSnapshotPreviewDlg::resizeEvent(QResizeEvent* pEvent)
{
    CBaseDialog::resizeEvent(pEvent);
    Layout();
}

// Example: a client 400 wide with a Close button 80 wide gives right = 400 - 85 = 315, so Close
// spans 315 to 395 and leaves GAP at the edge. The next button ends GAP to the left of 315.
void CSnapshotPreviewDlg::Layout()
{
    const QRect client = rect();
    int right = client.right() + 1;
    int buttonHeight = 0;
    for (int id : BOTTOM_BUTTONS)
    {
        auto* button = findChild<QPushButton*>(QString::number(id));
        const QSize size = button->sizeHint();
        right -= size.width() + GAP;
        button->setGeometry(right, client.bottom() + 1 - size.height() - GAP, size.width(),
                            size.height());
        // Print is placed last, and its height stands for the whole row when the editor's height
        // is worked out.
        if (id == IDC_PRINT)
            buttonHeight = size.height();
    }
    // A resize can arrive before OnInitDialog creates the bar and editor; only the buttons are
    // placed then.
    if (!m_pEditor || !m_pFormatBar)
        return;
    const int bar = m_pFormatBar->height();
    m_pFormatBar->setGeometry(0, 0, client.width(), bar);
    // Three gaps are taken: above the editor, between the editor and the buttons, and below the
    // buttons. Example: 300 high, bar 25, buttons 23 gives 300 - 25 - 23 - 15 = 237.
    m_pEditor->setGeometry(GAP, bar + GAP, client.width() - 2 * GAP,
                           client.height() - bar - buttonHeight - 3 * GAP);
    update();
}

void CSnapshotPreviewDlg::SaveSnapshot()
{
    if (!m_pEditor || !m_pSession)
        return;
    // Read text is always written back. Unread text is written back only after a change.
    if (!m_bTextRead && !m_pEditor->document()->isModified())
        return;
    m_sText = m_pEditor->GetTextRTF();
    m_pSession->UpdateSnapshot(m_sName, m_sText);
}

void CSnapshotPreviewDlg::done(int nResult)
{
    // Saving comes before the base ends the dialog, so Close, Escape and the close box all store
    // the text.
    SaveSnapshot();
    CBaseDialog::done(nResult);
}

void CSnapshotPreviewDlg::OnButtonClose()
{
    OnClose();
}

void CSnapshotPreviewDlg::OnButtonCopy()
{
    if (!m_pEditor)
        return;
    // The whole text is selected first, so Copy always copies everything, whatever the user had
    // selected.
    m_pEditor->SelectAll();
    m_pEditor->copy();
}

void CSnapshotPreviewDlg::OnButtonPrint()
{
    if (!m_pEditor)
        return;
    // On a machine without a printer the print goes into a PDF file.
    const CEMCRichEditView::PRINT_OUTCOME outcome = m_pEditor->PrintDocument(ToQString(m_sName));
    // A report is shown only when the fallback file could not be written. An ordinary print
    // reports nothing here.
    if (outcome.bFileFailed)
    {
        const std::runtime_error reason(outcome.sReason.toStdString());
        ExceptionMessage(signallist_texts::IDS_PRINT_FILE_FAILED, &reason, this,
                         outcome.sPlace.toStdString().c_str());
    }
}

void CSnapshotPreviewDlg::OnButtonPageSetup()
{
    DoPageSetupReported();
}

bool CSnapshotPreviewDlg::bAskExportPath(CString& path)
{
    CFileDialog dialog(false, "rtf", CString(),
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                       LexLoadString(1107) + "|*.rtf||", this);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

void CSnapshotPreviewDlg::OnButtonExport()
{
    if (!m_pEditor)
        return;
    // The editor's text passes through a hidden rich-text box, which both saves the file and
    // refreshes m_sText. That refresh happens even when the user then cancels the path dialog.
    CHiddenDlg hidden(this);
    CRichTextBox& box = hidden.GetRichTextBox();
    box.SetTextRTF(m_pEditor->GetTextRTF());
    m_sText = box.GetTextRTF();
    CString path;
    // A cancelled dialog or an empty path ends the export without writing anything.
    if (!bAskExportPath(path) || path.IsEmpty())
        return;
    const bool bSaved = box.SaveFile(path);
    CString note = path + " After call to rich edit save file";
    DoExtraDbgMsg(note);
    if (!bSaved)
        ErrorMessage(IDS_EXPORT_FAILED, this, 0, path.c_str());
}
