/*
 * Converts between COleDateTime values and the text of a line edit using the program's
 * locale-dependent date and time forms. showDate picks the date form, the time form or both,
 * depending on whether the time is midnight or the date is day zero. readDate tries whole
 * date-time forms, then date-only, then time-only, and maps a lone time back onto day zero so it
 * round-trips. DDX drives both directions and reports unreadable text through the validation
 * failure path.
 */
#include "toolwell/ui/DateEdit.h"

#include "toolwell/ui/ValidationFailure.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtDateForm.h"

#include <QDateTime>
#include <QLocale>

#include <vector>

namespace
{
const QDate DAY_ZERO(1899, 12, 30);

// The program's date and time forms (four-digit years, seconds, no zone).
QString dateFormat(const QLocale& locale)
{
    return CQtDateForm::DateFormat(locale);
}

QString timeFormat(const QLocale& locale)
{
    return CQtDateForm::TimeFormat(locale);
}

QString showDate(const COleDateTime& value)
{
    // An invalid status or a negative year gives an empty box.
    if (value.GetStatus() != COleDateTime::valid || value.GetYear() < 0)
        return QString();
    const QDate date(value.GetYear(), value.GetMonth(), value.GetDay());
    const QTime time(value.GetHour(), value.GetMinute(), value.GetSecond());
    const QLocale locale;
    // Midnight is tested first, so day zero at midnight shows its date rather than a time.
    if (time == QTime(0, 0))
        return locale.toString(date, dateFormat(locale));
    if (date == DAY_ZERO)
        return locale.toString(time, timeFormat(locale));
    return locale.toString(QDateTime(date, time), dateFormat(locale) + u' ' + timeFormat(locale));
}

// The date and time of the text: the forms the box shows first, then the
// user's own short and long forms.
QDateTime readDate(const QString& text)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    const QString date = dateFormat(locale);
    const QString time = timeFormat(locale);
    // The box's own form comes first, so text it wrote reads back exactly before the looser locale
    // forms are tried.
    std::vector<QString> dateTimeForms{date + u' ' + time};
    std::vector<QString> dateForms{date};
    std::vector<QString> timeForms{time};
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat})
    {
        dateTimeForms.push_back(locale.dateTimeFormat(format));
        dateForms.push_back(locale.dateFormat(format));
        timeForms.push_back(locale.timeFormat(format));
    }
    for (const QString& form : dateTimeForms)
    {
        const QDateTime both = locale.toDateTime(trimmed, form);
        if (both.isValid())
            return both;
    }
    for (const QString& form : dateForms)
    {
        const QDate day = locale.toDate(trimmed, form);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    for (const QString& form : timeForms)
    {
        const QTime clock = locale.toTime(trimmed, form);
        if (clock.isValid())
            return QDateTime(DAY_ZERO, clock);
    }
    return QDateTime();
}
} // namespace

CDateEdit::CDateEdit(QWidget* pParent) : QLineEdit(pParent) {}

void CDateEdit::DDX(CDataExchange* pDX, int nIDC, COleDateTime& value, const char* szName)
{
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        edit->setText(showDate(value));
        return;
    }
    const QDateTime read = readDate(edit->text());
    COleDateTime parsed;
    // A nonzero result from SetDateTime counts as failure, just as unreadable text does.
    if (!read.isValid() ||
        parsed.SetDateTime(read.date().year(), read.date().month(), read.date().day(),
                           read.time().hour(), read.time().minute(), read.time().second()) != 0)
        FailValidation(pDX, IDS_NOT_A_DATE, szName);
    value = parsed;
}
