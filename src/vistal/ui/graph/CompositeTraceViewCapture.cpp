// CCompositeTraceView: the graph as rich text. Every output joins the
// graphs' images in the rich-text control of a fresh hidden capture dialog,
// in memory; only the Copy command puts the result on the clipboard.

#include "vistal/ui/graph/CompositeTraceView.h"

#include "toolwell/MessageFunctions.h"
#include "vistal/ui/common/HiddenDlg.h"
#include "vistal/ui/common/RichTextBox.h"
#include "widgery/ui/PrintDestination.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace
{
// "Nothing was printed: there is no printer, and the file %1 could not be written."
constexpr unsigned int IDS_PRINT_FILE_FAILED = 11067;

// Hundredths of a millimetre to twips.
int twips(int nHundredthsMm)
{
    return static_cast<int>(static_cast<long long>(nHundredthsMm) * 1440 / 2540);
}

QImage copyImage(const CGraph& graph)
{
    return graph.pGetWindow()->RenderPrintImage(CCompositeTraceView::COPY_WIDTH,
                                                CCompositeTraceView::COPY_HEIGHT);
}

void insertGraph(CRichTextBox& box, const CGraph& graph)
{
    box.InsertPicture(copyImage(graph), twips(CCompositeTraceView::COPY_WIDTH),
                      twips(CCompositeTraceView::COPY_HEIGHT));
}
} // namespace

void CCompositeTraceView::OnPrepareCopy(CRichTextBox& box)
{
    box.clear();
    insertGraph(box, m_MainGraph);
    if (!m_bZoomed)
        return;
    box.PutReturn(2);
    insertGraph(box, m_ZoomGraph);
}

void CCompositeTraceView::CopyToClipboard()
{
    CHiddenDlg dialog(this);
    CRichTextBox& box = dialog.GetRichTextBox();
    OnPrepareCopy(box);
    auto mime = std::make_unique<QMimeData>();
    const CString rtf = box.GetTextRTF();
    mime->setData(QStringLiteral("text/rtf"), QByteArray(rtf.c_str(), rtf.GetLength()));
    mime->setImageData(copyImage(m_MainGraph));
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

bool CCompositeTraceView::CopyToFile(const CString& sFileName)
{
    CHiddenDlg dialog(this);
    CRichTextBox& box = dialog.GetRichTextBox();
    OnPrepareCopy(box);
    if (box.SaveFile(sFileName))
        return true;
    ErrorMessage(IDS_FILE_NOT_SAVED, this, 0, sFileName.c_str());
    return false;
}

bool CCompositeTraceView::CopyToPrinter(QPrinter& printer)
{
    CHiddenDlg dialog(this);
    CRichTextBox& box = dialog.GetRichTextBox();
    OnPrepareCopy(box);
    return box.bPrintOn(printer);
}

bool CCompositeTraceView::bChoosePrinter(CPrintDestination& destination)
{
    const CPrintDestination::CHOICE choice = destination.Choose();
    return choice == CPrintDestination::CHOICE::PRINTER ||
           choice == CPrintDestination::CHOICE::PDF_FILE;
}

void CCompositeTraceView::OnGraphPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintDestination destination(printer, QStringLiteral("Graph"));
    if (bChoosePrinter(destination))
        destination.bFinish(CopyToPrinter(printer) ? 1 : 0);
    // A printer that fails is the printer's to report; a machine without
    // one says when not even the file could be written, and why.
    if (destination.bFileFailed())
    {
        const std::runtime_error reason(destination.sGetFailureReason().toStdString());
        ExceptionMessage(IDS_PRINT_FILE_FAILED, &reason, this,
                         destination.sGetPlace().toStdString().c_str());
    }
}

CString CCompositeTraceView::CaptureView()
{
    CHiddenDlg dialog(this);
    CRichTextBox& box = dialog.GetRichTextBox();
    OnPrepareCopy(box);
    box.PutReturn(1);
    return box.GetTextRTF();
}
