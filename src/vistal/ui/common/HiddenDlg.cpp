/*
 * Builds the never-shown capture dialog: the rich-text box is the only widget in its layout, and
 * the rich-edit is made but hidden and left out of the layout.
 */
#include "vistal/ui/common/HiddenDlg.h"

#include "vistal/ui/common/RichTextBox.h"

#include <QVBoxLayout>

CHiddenDlg::CHiddenDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(TEMPLATE));
    setWindowTitle(QStringLiteral("Dialog"));
    m_pRichTextBox = new CRichTextBox(this);
    m_pRichTextBox->setObjectName(QString::number(IDC_RICH_TEXT_BOX));
    m_pRichEdit = new CEMCRichEditCtrl(this);
    m_pRichEdit->setObjectName(QString::number(IDC_RICH_EDIT));
    m_pRichEdit->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pRichTextBox);
    // Template 177: 261 by 198 dialog units.
    const QFontMetrics metrics = fontMetrics();
    // Dialog units to pixels: a quarter of the average character width across, an eighth of the
    // line height down; at 7 and 16 pixels that gives 456 by 396, with integer division.
    resize(261 * metrics.averageCharWidth() / 4, 198 * metrics.height() / 8);
}

CHiddenDlg::~CHiddenDlg() = default;
