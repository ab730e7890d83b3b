/*
 * Builds the view's widget from a window style, saves its content as RTF through an atomic file
 * replacement, and prints it on its own paper size and margins through a print destination that
 * picks a printer or a PDF file. Format-bar traffic arrives in WindowProc, which sends commands to
 * OnCommand, state queries to OnUpdateCommand and format exchanges to the control's
 * character-format methods. Formatting always goes through the inherited control, so selection
 * rules are the control's.
 */
#include "widgery/ui/EMCRichEditView.h"

#include "platform/AtomicFile.h"
#include "widgery/ui/RichTextPrinting.h"
#include "widgery/ui/WindowStyles.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

CEMCRichEditView::CEMCRichEditView()
{
    // Only the Tab and id parts of Setup apply here; the frame, scroll bars, geometry and
    // visibility keep the widget's defaults.
    setTabChangesFocus(false);
    setObjectName(QString::number(ID_VIEW));
}

CEMCRichEditView::CEMCRichEditView(QWidget* pParent, const QRect& rect) : CEMCRichEditCtrl(pParent)
{
    Setup(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, rect);
}

CEMCRichEditView::CEMCRichEditView(std::uint32_t style, QWidget* pParent, const QRect& rect)
    : CEMCRichEditCtrl(pParent)
{
    Setup(style, rect);
}

void CEMCRichEditView::Setup(std::uint32_t style, const QRect& rect)
{
    // With false, Tab is typed into the text instead of moving the focus.
    setTabChangesFocus(false);
    setObjectName(QString::number(ID_VIEW));
    if (style & WS_BORDER)
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::NoFrame);
    // A bar whose style bit is missing is never shown, even when the text overflows.
    setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    setGeometry(rect);
    setVisible((style & WS_VISIBLE) != 0);
}

void CEMCRichEditView::AddText(const CString& text)
{
    InsertPlainText(text);
}

bool CEMCRichEditView::Save(const CString& path)
{
    // Selecting everything makes GetSelRTF cover the whole text; the selection stays on all of it
    // after the save.
    SelectAll();
    const CString rtf = GetSelRTF();
    int error = 0;
    // The error code filled in here is dropped; callers only learn success or failure.
    return atomic_file::bReplace(path.str(), rtf.str(),
                                 atomic_file::nReplacementMode(path.str(), 0666), error);
}

CEMCRichEditView::PRINT_OUTCOME CEMCRichEditView::PrintDocument(const QString& documentName)
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintDestination destination(printer, documentName);
    PRINT_OUTCOME outcome;
    // The destination hands the lambda the printer it has chosen; the answer comes from
    // bRunPrintDialog, so tests can replace the dialog.
    outcome.eChoice = destination.Choose(
        [this](QPrinter& chosen)
        {
            QPrintDialog dialog(&chosen, this);
            dialog.setMinMax(1, MAX_PRINT_PAGE);
            // No print to a file the toolkit would write unchecked.
            dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
            return bRunPrintDialog(dialog);
        });
    // Any other choice, such as a cancelled dialog, prints nothing and leaves bPrinted false.
    if (outcome.eChoice == CPrintDestination::CHOICE::PRINTER ||
        outcome.eChoice == CPrintDestination::CHOICE::PDF_FILE)
        outcome.bPrinted = destination.bFinish(nPrintOnPaper(printer));
    // The place and failure details are copied whatever the choice was.
    outcome.sPlace = destination.sGetPlace();
    outcome.bFileFailed = destination.bFileFailed();
    outcome.sReason = destination.sGetFailureReason();
    return outcome;
}

bool CEMCRichEditView::Print()
{
    const QString title = window()->windowTitle();
    return PrintDocument(title.isEmpty() ? QStringLiteral("Document") : title).bPrinted;
}

int CEMCRichEditView::nPrintOnPaper(QPrinter& printer) const
{
    printer.setFullPage(true);
    // Twips over 20 give points: the default 12240 x 15840 twips become 612 x 792 points.
    // ExactMatch keeps that size instead of snapping to a named one.
    printer.setPageSize(QPageSize(QSizeF(m_sizePaper.width() / 20.0, m_sizePaper.height() / 20.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
    // Device dots per twip, with margins measured from the paper edge because of setFullPage: at
    // 1200 dpi this is about 0.833, so a 1800-twip left margin is 1500 dots and the width loses
    // 3000 dots.
    const double dots = printer.resolution() / 1440.0;
    const QRectF rect(m_rectMargin.left() * dots, m_rectMargin.top() * dots,
                      printer.width() - (m_rectMargin.left() + m_rectMargin.right()) * dots,
                      printer.height() - (m_rectMargin.top() + m_rectMargin.bottom()) * dots);
    return rich_text_printing::nPrint(*document(), printer, rect);
}

void CEMCRichEditView::ToggleEffect(std::uint32_t mask, std::uint32_t effect)
{
    // dwMask keeps the bit only when the whole selection shares the effect.
    CHARFORMAT cf = GetCharFormat(mask);
    // A selection that is partly without the effect gets it.
    const bool bOn = !(cf.dwMask & mask) || !(cf.dwEffects & effect);
    // Narrowing dwMask to this one member keeps SetCharFormat from touching any other format. A
    // selection that is all bold gives bOn false, so dwEffects 0 removes bold.
    cf.dwMask = mask;
    cf.dwEffects = bOn ? effect : 0;
    SetCharFormat(cf);
}

bool CEMCRichEditView::OnCommand(UINT nID)
{
    switch (nID)
    {
    case ID_CHAR_BOLD:
        ToggleEffect(CFM_BOLD, CFE_BOLD);
        return true;
    case ID_CHAR_ITALIC:
        ToggleEffect(CFM_ITALIC, CFE_ITALIC);
        return true;
    case ID_CHAR_UNDERLINE:
        ToggleEffect(CFM_UNDERLINE, CFE_UNDERLINE);
        return true;
    case ID_CHAR_COLOR:
        SelectColor();
        return true;
    case ID_PARA_LEFT:
        AlignLeft();
        return true;
    case ID_PARA_CENTER:
        AlignCenter();
        return true;
    case ID_PARA_RIGHT:
        AlignRight();
        return true;
    case ID_INSERT_BULLET:
        SetParaBulleted();
        return true;
    default:
        return false;
    }
}

bool CEMCRichEditView::OnUpdateCommand(CCmdUI& cmd) const
{
    // Checked only when the whole selection shares the effect and has it on.
    auto effect = [this](std::uint32_t mask, std::uint32_t bit)
    {
        const CHARFORMAT cf = GetCharFormat(mask);
        return (cf.dwMask & mask) && (cf.dwEffects & bit);
    };
    // This is set even for ids that the switch then refuses with false.
    cmd.bEnabled = true;
    switch (cmd.nID)
    {
    case ID_CHAR_BOLD:
        cmd.bChecked = effect(CFM_BOLD, CFE_BOLD);
        return true;
    case ID_CHAR_ITALIC:
        cmd.bChecked = effect(CFM_ITALIC, CFE_ITALIC);
        return true;
    case ID_CHAR_UNDERLINE:
        cmd.bChecked = effect(CFM_UNDERLINE, CFE_UNDERLINE);
        return true;
    case ID_CHAR_COLOR:
        // The colour command has no on state, so it is never checked.
        cmd.bChecked = false;
        return true;
    case ID_PARA_LEFT:
        cmd.bChecked = ParaIsLeft();
        return true;
    case ID_PARA_CENTER:
        cmd.bChecked = ParaIsCentered();
        return true;
    case ID_PARA_RIGHT:
        cmd.bChecked = ParaIsRight();
        return true;
    case ID_INSERT_BULLET:
        cmd.bChecked = ParaIsBulleted();
        return true;
    default:
        return false;
    }
}

LRESULT CEMCRichEditView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        return OnCommand(static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_IDLEUPDATECMDUI:
        // A null lParam answers 0 without reading anything.
        return lParam && OnUpdateCommand(*reinterpret_cast<CCmdUI*>(lParam)) ? 1 : 0;
    case WM_SET_CHARFORMAT:
        if (lParam)
            SetCharFormat(reinterpret_cast<const CHARHDR*>(lParam)->cf);
        return 0;
    case WM_GET_CHARFORMAT:
        if (lParam)
            reinterpret_cast<CHARHDR*>(lParam)->cf = GetCharFormat(CFM_ALL);
        return 0;
    case WM_NOTIFY:
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Every other notification is dropped with 0 rather than passed to the base WindowProc.
        if (hdr && hdr->idFrom == ID_FORMAT_BAR && hdr->code == NM_RETURN)
            setFocus(Qt::OtherFocusReason);
        return 0;
    }
    default:
        // Every message not handled above goes to the message target's own handling.
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}
