#pragma once
// The message target a control tells its news: the nearest of its ancestors
// that is a message target (a dialog or view of the user interface), or null.

#include "platform/MessageTarget.h"

#include <QWidget>

inline CMessageTarget* pFindOwnerTarget(const QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CMessageTarget*>(w))
            return target;
    return nullptr;
}

// The control id a control carries as its objectName; 0 for none.
inline unsigned int nGetControlID(const QWidget* control)
{
    return control ? control->objectName().toUInt() : 0;
}
