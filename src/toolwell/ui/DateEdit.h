#pragma once
// CDateEdit: an edit box for a date and time, exchanged with DDX in the
// user's locale (QLocale): the short date form with a four-digit year and
// the time with seconds, so that what is shown reads back unchanged. A value
// at midnight shows its date only, a value on day 0 (30 December 1899) its
// time only, any other both. Reading takes the whole text as a date and
// time, a date, or a time (also in the user's short and long forms); a text
// that is none of them shows 4828 "%1 must be a valid Date/Time." captioned
// "Validation Message" and fails the exchange. An invalid date shows as an
// empty box.
//
// No data of its own; user-interface thread only.

#include "platform/OleDateTime.h"

#include <QLineEdit>

class CDataExchange;

class CDateEdit : public QLineEdit
{
public:
    static constexpr unsigned int IDS_NOT_A_DATE = 4828;

    explicit CDateEdit(QWidget* pParent = nullptr);

    static void DDX(CDataExchange* pDX, int nIDC, COleDateTime& value, const char* szName);
};
