#include "toolwell/ui/EMCToolTip.h"

#include "widgery/ui/QtText.h"

#include <QFontMetrics>
#include <QPainter>

CEMCToolTip::CEMCToolTip(const CString& text, QWidget* pParent)
    : QWidget(pParent), m_text(ToQString(text))
{
    setObjectName(QString::number(ID_LABEL));
    QFont label(QStringLiteral("MS Sans Serif"));
    label.setStyleHint(QFont::SansSerif);
    label.setPointSize(8);
    label.setWeight(QFont::Normal);
    setFont(label);
    setAutoFillBackground(true);
    Measure();
    show();
}

void CEMCToolTip::Measure()
{
    const QFontMetrics metrics(font());
    m_size = QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

void CEMCToolTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(rect().adjusted(1, 1, -1, -1),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    Measure();
}
