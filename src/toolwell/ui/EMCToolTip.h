#pragma once
// CEMCToolTip: a small label window (id 101) that a control shows beside
// itself: bordered, the text on one line in 8-point "MS Sans Serif" (or the
// nearest face the system has), shown as plain text. It floats over the
// windows as a tool-tip window of its own, so it never takes a place in its
// parent's layout (a splitter or a box layout would make room for a child);
// the parent owns it and takes it along when it goes. The caller places it
// with MoveTo, in the parent's coordinates, at the measured text size plus
// 2 pixels (GetLabelWidth, GetLabelHeight). It takes neither the focus nor
// the mouse. User-interface thread only.

#include "platform/String.h"

#include <QWidget>

class CEMCToolTip : public QWidget
{
public:
    static constexpr unsigned int ID_LABEL = 101;

    CEMCToolTip(const CString& text, QWidget* pParent);

    // Shows the label with its top-left corner at pos of the parent (of the
    // screen without a parent), sized to the label.
    void MoveTo(const QPoint& pos);

    int GetLabelWidth() const { return m_size.width() + 2; }
    int GetLabelHeight() const { return m_size.height() + 2; }
    const QString& GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Measure();

    QString m_text;
    QSize m_size;
};
