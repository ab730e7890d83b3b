#pragma once
// CEMCToolTip: a small label window (id 101) that a control shows beside
// itself: bordered, visible, the text on one line in 8-point "MS Sans Serif"
// (or the nearest face the system has), shown as plain text. The caller
// moves and sizes it with GetLabelWidth and GetLabelHeight, the measured
// text plus 2 pixels. User-interface thread only.

#include "platform/String.h"

#include <QWidget>

class CEMCToolTip : public QWidget
{
public:
    static constexpr unsigned int ID_LABEL = 101;

    CEMCToolTip(const CString& text, QWidget* pParent);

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
