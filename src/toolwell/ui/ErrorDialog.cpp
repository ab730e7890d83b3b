#include "toolwell/ui/ErrorDialog.h"

#include "platform/ResourceStrings.h"
#include "toolwell/ui/BreakableText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
QString sText(unsigned int id)
{
    return QString::fromStdString(resource_strings::Load(id).value_or(CString()).str());
}
} // namespace

CErrorDialog::CErrorDialog(QWidget* pParent, const CString& text)
    : QDialog(pParent), m_sText(QString::fromStdString(text.str()))
{
    setWindowTitle(sText(IDS_TITLE));
    setModal(true);

    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    // The label shows a name too wide for the dialog broken where its line
    // ends, rather than widening the dialog past the screen.
    m_pText = new QLabel(this);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setWordWrap(true);
    const QFontMetrics metrics = m_pText->fontMetrics();
    m_pText->setText(breakable_text::sOf(m_sText, metrics, breakable_text::nWidestPiece(metrics)));
    // A dialog takes its label's height for the label's preferred width,
    // which a text of many lines may not get: the label asks for the height
    // its lines take at the width it is given, its text's own width up to
    // eighty characters, so no line is cut at the bottom.
    const QMargins margins = m_pText->contentsMargins();
    const int width =
        std::min(metrics.size(0, m_pText->text()).width(), 80 * metrics.averageCharWidth()) +
        margins.left() + margins.right();
    m_pText->setMinimumSize(width, m_pText->heightForWidth(width));

    m_pOk = new QPushButton(sText(IDS_OK), this);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(sText(IDS_CANCEL), this);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_pText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void CErrorDialog::accept()
{
    m_bAnswer = true;
    QDialog::accept();
}

void CErrorDialog::reject()
{
    m_bAnswer = false;
    QDialog::reject();
}
