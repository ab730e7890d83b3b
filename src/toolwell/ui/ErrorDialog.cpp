#include "toolwell/ui/ErrorDialog.h"

#include "platform/ResourceStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
QString sText(unsigned int id)
{
    return QString::fromStdString(resource_strings::Load(id).value_or(CString()).str());
}
} // namespace

CErrorDialog::CErrorDialog(QWidget* pParent, const CString& text) : QDialog(pParent)
{
    setWindowTitle(sText(IDS_TITLE));
    setModal(true);

    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    m_pText = new QLabel(QString::fromStdString(text.str()), this);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setWordWrap(true);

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
