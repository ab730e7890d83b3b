/*
 * Marks buttons with a dynamic Qt property and classifies focus-out events by their reason and by
 * the widget that gains the focus.
 */
#include "vistal/ui/common/FieldLeave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>

namespace
{
constexpr const char* CHECKS_FIELDS = "emiChecksFields";
} // namespace

void MarkChecksFields(QAbstractButton& button)
{
    button.setProperty(CHECKS_FIELDS, true);
}

bool bUserLeftField(const QEvent& event)
{
    if (event.type() != QEvent::FocusOut)
        return false;
    switch (static_cast<const QFocusEvent&>(event).reason())
    {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        break;
    default:
        return false;
    }
    // The focus has already moved when the field hears that it lost it.
    const QWidget* next = QApplication::focusWidget();
    // When no widget holds the focus, the event still counts as the user leaving the field.
    return !next || !next->property(CHECKS_FIELDS).toBool();
}
