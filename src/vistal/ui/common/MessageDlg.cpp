/*
 * Builds a small window without buttons whose one centred, word-wrapping label fills its layout;
 * Display replaces the label's text and shows the window without waiting for it.
 */
#include "vistal/ui/common/MessageDlg.h"

#include "widgery/ui/QtText.h"

#include <QLabel>
#include <QVBoxLayout>

CMessageDlg::CMessageDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    m_pText = new QLabel(this);
    m_pText->setObjectName(QString::number(IDC_TEXT));
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    ResizeToTemplate(190, 70);
}

void CMessageDlg::Display(const CString& text)
{
    m_pText->setText(ToQString(text));
    show();
}
