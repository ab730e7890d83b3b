/*
 * Turns COleDateTime values into text in the default locale's forms. DateFormat and TimeFormat
 * adapt the locale's patterns, and sDate and sDateTime build a Qt date or date-time from the
 * fields, format it and return it as UTF-8.
 */
#include "widgery/ui/QtDateForm.h"

#include "widgery/ui/QtText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace
{
// An invalid date, or one with a negative year, comes out as an empty text.
bool bShowable(const COleDateTime& when)
{
    return when.GetStatus() == COleDateTime::valid && when.GetYear() >= 0;
}
} // namespace

QString CQtDateForm::DateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Example: "M/d/yy" becomes "M/d/yyyy"; a form that already has "yyyy" is kept.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString CQtDateForm::TimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Example: "h:mm:ss AP t" loses " t" and gives "h:mm:ss AP".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return format.trimmed();
}

CString CQtDateForm::sDate(const COleDateTime& when) const
{
    if (!bShowable(when))
        return CString();
    const QLocale locale;
    return FromQString(
        locale.toString(QDate(when.GetYear(), when.GetMonth(), when.GetDay()), DateFormat(locale)));
}

CString CQtDateForm::sDateTime(const COleDateTime& when) const
{
    if (!bShowable(when))
        return CString();
    const QLocale locale;
    const QDateTime both(QDate(when.GetYear(), when.GetMonth(), when.GetDay()),
                         QTime(when.GetHour(), when.GetMinute(), when.GetSecond()));
    return FromQString(locale.toString(both, DateFormat(locale) + u' ' + TimeFormat(locale)));
}
