#include "widgery/ui/ColorRef.h"

#include <QColorDialog>

// Opens Qt's colour dialog; a cancel returns an invalid colour, leaving colour unchanged.
bool bRunColorDialog(QWidget* pParent, QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, pParent);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}
