#pragma once
// CEMCRichEditView: the rich-text view that lives as a child window of a
// dialog (or in a frame) with its own document. It is a rich-text control
// (CEMCRichEditCtrl) with control id 4000 that also
//  - saves its whole content as an RTF file and prints it through the print
//    dialog, on its paper size and margins in twips (into a PDF file in the
//    documents folder on a machine without a printer, CPrintDestination);
//  - handles the commands of its format bar's buttons (32908 to 32915) and
//    their command states (WM_COMMAND, WM_IDLEUPDATECMDUI);
//  - exchanges the selection's character format with the format bar
//    (WM_SET_CHARFORMAT 32868, WM_GET_CHARFORMAT 32869) and takes the focus
//    back when the format bar's boxes report Enter or Escape (NM_RETURN from
//    control 188).
// The view is the format bar's owner: a message target on the user-interface
// thread. Tab key presses append a tab at the end and then type one at the
// caret. The document is the QTextEdit's own and goes with the view.
//
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "widgery/ui/EMCRichEditCtrl.h"
#include "widgery/ui/PrintDestination.h"

#include <QMargins>
#include <QSize>

class CEMCRichEditView : public CEMCRichEditCtrl, public CMessageTarget
{
public:
    // The view's control id.
    static constexpr UINT ID_VIEW = 4000;
    // The format bar whose return notifications give the view the focus.
    static constexpr UINT ID_FORMAT_BAR = 188;
    // The highest page number the print dialog offers.
    static constexpr int MAX_PRINT_PAGE = 4095;

    // Commands.
    static constexpr UINT ID_CHAR_BOLD = 32908;
    static constexpr UINT ID_CHAR_ITALIC = 32909;
    static constexpr UINT ID_CHAR_UNDERLINE = 32910;
    static constexpr UINT ID_CHAR_COLOR = 32911;
    static constexpr UINT ID_PARA_LEFT = 32912;
    static constexpr UINT ID_PARA_CENTER = 32913;
    static constexpr UINT ID_PARA_RIGHT = 32914;
    static constexpr UINT ID_INSERT_BULLET = 32915;

    // For a frame: no parent, not shown.
    CEMCRichEditView();
    // A visible, bordered child of the parent in the rectangle, with scroll
    // bars as needed and a sunken edge.
    CEMCRichEditView(QWidget* pParent, const QRect& rect);
    // The same with the caller's window style (WS_VISIBLE, WS_BORDER,
    // WS_HSCROLL, WS_VSCROLL are read).
    CEMCRichEditView(std::uint32_t style, QWidget* pParent, const QRect& rect);

    // Replaces the selection by plain text.
    void AddText(const CString& text);
    // Writes the whole content as RTF; the file is replaced only when all of
    // it was written. False when it cannot be written.
    bool Save(const CString& path);
    // How a print ended: where it went, whether pages were printed, and the
    // place of its file (the documents folder when none could be made).
    struct PRINT_OUTCOME
    {
        CPrintDestination::CHOICE eChoice = CPrintDestination::CHOICE::NONE;
        bool bPrinted = false;
        QString sPlace;
        // No printer, and the file could not be made or written.
        bool bFileFailed = false;
        // Why the file could not be made or written; empty when the system
        // gave no reason.
        QString sReason;
    };
    // Prints the document on the paper and within the margins below: after
    // the print dialog (pages 1 to 4095) on a machine with a printer, else
    // into a new PDF file of that name in the documents folder.
    PRINT_OUTCOME PrintDocument(const QString& documentName);
    // PrintDocument named after the window's title; false on Cancel or when
    // nothing was printed.
    bool Print();
    // Prints the document on printer, on the paper and within the margins
    // below; the number of pages printed.
    int nPrintOnPaper(QPrinter& printer) const;

    // Paper size and page margins in twips, read by Print.
    QSize m_sizePaper{12240, 15840};
    QMargins m_rectMargin{1800, 1440, 1800, 1440};

    // The commands above; false for any other.
    bool OnCommand(UINT nID);
    // The state of one of the commands above; false for any other.
    bool OnUpdateCommand(CCmdUI& cmd) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Setup(std::uint32_t style, const QRect& rect);
    void ToggleEffect(std::uint32_t mask, std::uint32_t effect);
};
