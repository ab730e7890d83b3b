#pragma once
// The texts of a form's controls, loaded by text number in the selected
// language: each control found by its control id (objectName) takes its
// text as a label's text, a button's caption or a group box's title. A
// control the form lacks is passed over. Also the helper that gives a new
// control its id, and the data exchange of a text control.
// User-interface thread only.

#include "platform/String.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class CDataExchange;

struct CFormText
{
    int nId;
    unsigned int nText;
};

void SetFormTexts(QWidget& form, std::initializer_list<CFormText> texts);
// The text a label of the form shows (empty when the form has none of that id).
QString sLabelText(const QWidget& form, int nId);

// The widget, named by its control id.
template <class W> W* WithControlId(W* widget, int nId)
{
    widget->setObjectName(QString::number(nId));
    return widget;
}

// A text control's value in a form's data exchange (widgery/ui/DataExchange.h):
// an edit box, a multi-line edit box or a static; never refused.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
