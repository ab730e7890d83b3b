#pragma once
// A push button of the run's dialogs: its text is text textId of the
// selected language, its objectName the control id, by which the dialog and
// its tests find it.

#include "lexicon/Lexicon.h"
#include "widgery/ui/QtText.h"

#include <QPushButton>
#include <QString>

inline QPushButton* MakeTextButton(int id, unsigned int textId, QWidget* parent)
{
    auto* button = new QPushButton(ToQString(LexLoadString(textId)), parent);
    button->setObjectName(QString::number(id));
    return button;
}
