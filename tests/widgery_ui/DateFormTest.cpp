// The program's one date form: installed, every caller of date_form gets the
// user's short date with a four-digit year and the time with seconds, in the
// locale's own order; an invalid date gives nothing; removed, the C
// library's forms come back.

#include "platform/DateForm.h"
#include "widgery/ui/QtDateForm.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <memory>

TEST(DateFormTest, OneFormOfTheLocaleWithFourDigitYears)
{
    const QLocale before;
    date_form::Install(std::make_shared<CQtDateForm>());
    const COleDateTime when(2026, 12, 13, 10, 51, 12);
    const COleDateTime midnight(2026, 12, 13, 0, 0, 0);
    struct Case
    {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* date;
        const char* dateTime;
    };
    const Case cases[] = {
        {QLocale::C, QLocale::AnyTerritory, "13 Dec 2026", "13 Dec 2026 10:51:12"},
        {QLocale::English, QLocale::UnitedStates, "12/13/2026", "12/13/2026 10:51:12\u202fAM"},
        {QLocale::German, QLocale::Germany, "13.12.2026", "13.12.2026 10:51:12"},
    };
    for (const Case& c : cases)
    {
        QLocale::setDefault(QLocale(c.language, c.territory));
        EXPECT_EQ(date_form::sDate(midnight).str(), c.date) << c.date;
        const std::string both = date_form::sDateTime(when).str();
        // The time's separator before AM/PM differs between Qt's data sets.
        EXPECT_EQ(QString::fromStdString(both).replace(QChar(0x202f), QChar(' ')),
                  QString::fromUtf8(c.dateTime).replace(QChar(0x202f), QChar(' ')))
            << c.date;
    }
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(date_form::sDateTime(invalid).str(), "");

    date_form::Install(nullptr);
    QLocale::setDefault(before);
    EXPECT_EQ(date_form::sDate(midnight), midnight.Format("%x"));
    EXPECT_EQ(date_form::sDateTime(when), when.Format("%x %X"));
}
