/*
 * Builds the hidden uncalibrated warning label, identified by objectName and painted on a solid
 * yellow background.
 */
#include "vistal/ui/sweep/UncalWarning.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

QLabel* pCreateUncalWarning(QWidget* pForm)
{
    auto* warning = new QLabel(pForm);
    warning->setObjectName(QString::number(IDC_UNCAL_WARNING));
    // Without auto fill, the label would not paint its palette's Window colour behind the text.
    warning->setAutoFillBackground(true);
    QPalette palette = warning->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    warning->setPalette(palette);
    warning->hide();
    return warning;
}
