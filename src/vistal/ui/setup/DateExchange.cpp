/*
 * Converts dates between COleDateTime and QDateTime, and runs the data exchange of a
 * QDateTimeEdit. ExchangeDate fills the picker from the value. On save it takes only the picker's
 * date and keeps the value's time of day, using midnight when the value was invalid.
 */
#include "vistal/ui/setup/DateExchange.h"

#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtDateForm.h"

#include <QDateTimeEdit>

namespace
{
// The date a picker shows when the stored value cannot be converted.
const QDate DAY_ZERO(1899, 12, 30);

} // namespace

QDateTime ToQDateTime(const COleDateTime& when)
{
    if (when.GetStatus() != COleDateTime::valid || when.GetYear() < 0)
        return QDateTime();
    return QDateTime(QDate(when.GetYear(), when.GetMonth(), when.GetDay()),
                     QTime(when.GetHour(), when.GetMinute(), when.GetSecond()));
}

bool FromQDateTime(const QDateTime& when, COleDateTime& value)
{
    COleDateTime read;
    // SetDateTime returns nonzero on failure; in that case value keeps what it held.
    if (!when.isValid() ||
        read.SetDateTime(when.date().year(), when.date().month(), when.date().day(),
                         when.time().hour(), when.time().minute(), when.time().second()) != 0)
        return false;
    value = read;
    return true;
}

QString LongYearDateFormat(const QLocale& locale)
{
    return CQtDateForm::DateFormat(locale);
}

void ExchangeDate(CDataExchange* pDX, int nIDC, COleDateTime& value)
{
    auto* picker = qobject_cast<QDateTimeEdit*>(pDX->PrepareCtrl(nIDC));
    if (!picker)
        return;
    const QDateTime held = ToQDateTime(value);
    if (pDX->m_bSaveAndValidate)
        FromQDateTime(QDateTime(picker->date(), held.isValid() ? held.time() : QTime(0, 0)), value);
    else
        picker->setDateTime(held.isValid() ? held : QDateTime(DAY_ZERO, QTime(0, 0)));
}
