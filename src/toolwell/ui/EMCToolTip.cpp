/*
 * Shows a one-line text in a bordered tool-tip window sized from its font metrics. The constructor
 * measures the text and makes the window 2 pixels larger to leave a 1-pixel border on each side.
 * MoveTo converts parent coordinates to screen ones because a tool-tip window is top-level.
 */
#include "toolwell/ui/EMCToolTip.h"

#include "widgery/ui/QtText.h"

#include <QFontMetrics>
#include <QPainter>

CEMCToolTip::CEMCToolTip(const CString& text, QWidget* pParent)
    : QWidget(pParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_text(ToQString(text))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Mouse events pass through to the windows beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QString::number(ID_LABEL));
    QFont label(QStringLiteral("MS Sans Serif"));
    label.setStyleHint(QFont::SansSerif);
    label.setPointSize(8);
    label.setWeight(QFont::Normal);
    setFont(label);
    setAutoFillBackground(true);
    Measure();
    resize(GetLabelWidth(), GetLabelHeight());
    show();
}

void CEMCToolTip::MoveTo(const QPoint& pos)
{
    const QPoint global = parentWidget() ? parentWidget()->mapToGlobal(pos) : pos;
    setGeometry(global.x(), global.y(), GetLabelWidth(), GetLabelHeight());
    raise();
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
    // Inset by one pixel to stay inside the border drawn at the rectangle's outer edge.
    painter.drawText(rect().adjusted(1, 1, -1, -1),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    Measure();
}
