/*
 * Shows a composed RTF report in a rich-edit view inside a resizable dialog, with Print, Page
 * Setup and Close at the bottom right. The view is created on the first OnInitDialog and, when an
 * application exists, takes the application's paper size and margins. It is then filled with the
 * text given through SetReportData. Layout places the buttons and the view, and runs again on
 * every resize. Print hands the content to the view's own print routine and reports only one case:
 * output that went to a file which could not be written.
 */
#include "vistal/ui/report/ReportGen.h"

#include "lexicon/Lexicon.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ui/report/ReportTexts.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/QtText.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QResizeEvent>

#include <stdexcept>

namespace
{
// "Nothing was printed: there is no printer, and the file %1 could not be written."
constexpr unsigned int IDS_PRINT_FILE_FAILED = 11067;
constexpr unsigned int IDS_PREVIEW = 1498;
constexpr unsigned int IDS_PRINT = 1488;
constexpr unsigned int IDS_PAGE_SETUP = 1316;
constexpr unsigned int IDS_CLOSE = 1482;
constexpr int REPORT_GEN_WIDTH = 430;
constexpr int REPORT_GEN_HEIGHT = 353;
constexpr int GAP = 5;
} // namespace

CReportGen::CReportGen(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    ResizeToTemplate(REPORT_GEN_WIDTH, REPORT_GEN_HEIGHT);
    setSizeGripEnabled(true);
    for (const auto& [id, handler] : {std::pair{ID_PRINT, &CReportGen::OnButtonPrint},
                                      std::pair{ID_PAGE_SETUP, &CReportGen::OnButtonPagesetup},
                                      std::pair{ID_CLOSE, &CReportGen::OnButtonClose}})
    {
        QPushButton* button = pMakeButton(id);
        // With autoDefault off, a button that has focus does not become the dialog's default, so
        // Enter does not press it.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, h = handler] { (this->*h)(); });
    }
}

bool CReportGen::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    setWindowTitle(
        ToQString(LexLoadString(report_texts::IDS_REPORT) + " " + LexLoadString(IDS_PREVIEW)));
    for (const auto& [id, text] :
         {std::pair{ID_PRINT, IDS_PRINT}, std::pair{ID_PAGE_SETUP, IDS_PAGE_SETUP},
          std::pair{ID_CLOSE, IDS_CLOSE}})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
            button->setText(ToQString(LexLoadString(text)));
    // The view is made only once; a repeated OnInitDialog only reloads the text and lays the
    // window out again.
    if (!m_pRichEditView)
    {
        // This first geometry is an inset of GAP on each side; Layout replaces it at once.
        m_pRichEditView = new CEMCRichEditView(this, rect().adjusted(GAP, GAP, -GAP, -GAP));
        if (IApplication* app = pGetApp())
        {
            const CPageSize paper = app->GetPaperSize();
            const CPageRect margins = app->GetPageMargins();
            m_pRichEditView->m_sizePaper = QSize(paper.cx, paper.cy);
            m_pRichEditView->m_rectMargin =
                QMargins(margins.left, margins.top, margins.right, margins.bottom);
        }
        m_pRichEditView->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    m_pRichEditView->SetTextRTF(m_strReportData);
    Layout();
    return true;
}

void CReportGen::resizeEvent(QResizeEvent* event)
{
    CBaseDialog::resizeEvent(event);
    Layout();
}

void CReportGen::Layout()
{
    // Buttons along the bottom right, Close rightmost; the view above them.
    const QRect client = rect();
    // nRight starts one past the last pixel column, and each button goes GAP to the left of the
    // one before, from Close to Print. Example: width 430 and a Close hint 80 wide give x = 430 -
    // 85 = 345, so Close spans 345 to 424 and leaves 5 pixels at the edge.
    int nRight = client.right() + 1;
    int nButtonHeight = 0;
    for (int id : {ID_CLOSE, ID_PAGE_SETUP, ID_PRINT})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
        {
            const QSize size = button->sizeHint();
            nRight -= size.width() + GAP;
            button->setGeometry(nRight, client.bottom() + 1 - size.height() - GAP, size.width(),
                                size.height());
            // The height of the last button found sizes the view, which leaves room for three
            // gaps. Example: height 353 and buttons 24 high give a view from y 5 to 319, with the
            // buttons at y 324.
            nButtonHeight = size.height();
        }
    if (m_pRichEditView)
        m_pRichEditView->setGeometry(GAP, GAP, client.width() - 2 * GAP,
                                     client.height() - nButtonHeight - 3 * GAP);
}

void CReportGen::OnButtonPrint()
{
    if (!m_pRichEditView)
        return;
    // On a machine without a printer the print goes into a PDF file.
    const CEMCRichEditView::PRINT_OUTCOME outcome =
        m_pRichEditView->PrintDocument(ToQString(LexLoadString(report_texts::IDS_REPORT)));
    // Only a failed file write is reported; the message gets the reason and the file's place.
    if (outcome.bFileFailed)
    {
        const std::runtime_error reason(outcome.sReason.toStdString());
        ExceptionMessage(IDS_PRINT_FILE_FAILED, &reason, this,
                         outcome.sPlace.toStdString().c_str());
    }
}

void CReportGen::OnButtonPagesetup()
{
    DoPageSetupReported();
}

void CReportGen::OnButtonClose()
{
    OnCancel();
}
