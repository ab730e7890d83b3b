#pragma once
// CQtDateForm: the program's date form (IDateForm) from the user's locale:
// the short date with the year in four digits, so that a date shown reads
// back as the same year, and the time with seconds and without a time zone.
// The date fields of the dialogs show and read the same forms (DateFormat,
// TimeFormat). The user interface installs it at start-up (date_form).
//
// Thread-safe: it keeps nothing, and every call takes the default locale.

#include "platform/DateForm.h"

#include <QLocale>
#include <QString>

class CQtDateForm : public IDateForm
{
public:
    CString sDate(const COleDateTime& when) const override;
    CString sDateTime(const COleDateTime& when) const override;

    // The locale's short date form with a four-digit year.
    static QString DateFormat(const QLocale& locale);
    // The locale's long time form without its time zone.
    static QString TimeFormat(const QLocale& locale);
};
