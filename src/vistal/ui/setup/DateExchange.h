#pragma once
// Dates of the property views between the system's date type and Qt's date
// pickers: conversions both ways, the user's short date form with a
// four-digit year, and the data exchange of a date picker, which edits the
// day and keeps the value's time of day. User-interface thread only.

#include "platform/OleDateTime.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

class CDataExchange;

// Invalid for an invalid or negative-year date.
QDateTime ToQDateTime(const COleDateTime& when);
// False (value untouched) for a date the system type cannot hold.
bool FromQDateTime(const QDateTime& when, COleDateTime& value);
// The program's date form (CQtDateForm::DateFormat): four-digit years.
QString LongYearDateFormat(const QLocale& locale);
// A picker (QDateTimeEdit) named nIDC; an invalid value shows 1899-12-30.
void ExchangeDate(CDataExchange* pDX, int nIDC, COleDateTime& value);
