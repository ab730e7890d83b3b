#pragma once
// CHiddenDlg: the invisible dialog (template 177, caption "Dialog") that
// carries the rich-text control for captures: the graph and list views and
// the snapshot dialogs join pictures and texts in its control 1386 (a
// CRichTextBox) and read the result as RTF, save, print or copy it. It also
// holds a hidden rich-edit control 1389.
//
// Made at once by the constructor, hidden, as a child window of the parent
// (or without one); never shown. Whoever makes it deletes it when done
// (a std::unique_ptr); the controls go with it. Captures never use the
// clipboard.
//
// User-interface thread only.

#include <QDialog>

class CEMCRichEditCtrl;
class CRichTextBox;

class CHiddenDlg : public QDialog
{
public:
    static constexpr unsigned int TEMPLATE = 177;
    static constexpr int IDC_RICH_TEXT_BOX = 1386;
    static constexpr int IDC_RICH_EDIT = 1389;

    explicit CHiddenDlg(QWidget* pParent = nullptr);
    ~CHiddenDlg() override;

    // Control 1386.
    CRichTextBox& GetRichTextBox() const { return *m_pRichTextBox; }

private:
    CRichTextBox* m_pRichTextBox;
    CEMCRichEditCtrl* m_pRichEdit;
};
