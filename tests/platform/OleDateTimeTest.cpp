/*
 * Checks COleDateTime, whose value counts days from 30 December 1899 with the time of day as the
 * fraction: building it from date and time parts and splitting it back, rounding to whole seconds,
 * the invalid status, formatting and ordering.
 */
#include "platform/OleDateTime.h"

#include <gtest/gtest.h>

TEST(OleDateTimeTest, DefaultIsTheValidZeroDate)
{
    COleDateTime d;
    EXPECT_EQ(d.Value(), 0.0);
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.GetYear(), 1899);
    EXPECT_EQ(d.GetMonth(), 12);
    EXPECT_EQ(d.GetDay(), 30);
}

TEST(OleDateTimeTest, DayNumbersAndTimeOfDay)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        double value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},    {1900, 1, 1, 0, 0, 0, 2.0},
        {1899, 12, 29, 6, 0, 0, -1.25},  {2000, 1, 1, 12, 0, 0, 36526.5},
        {100, 1, 1, 0, 0, 0, -657434.0}, {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    // Each case is built from parts and compared with its day value, then rebuilt from that value
    // and split back, so both directions must agree; 1 January 1900 is 2 because day 0 is 30
    // December 1899.
    for (const Case& c : cases)
    {
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.Value(), c.value) << c.y << "-" << c.mo << "-" << c.d;
        COleDateTime back(c.value);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
}

TEST(OleDateTimeTest, RoundsToTheSecondAcrossMidnight)
{
    COleDateTime almost(1.0 - 0.1 / 86400.0); // 23:59:59.9 on 30 December 1899
    // Rounding the extra 0.1 s up reaches midnight, so the day and the month roll over and the
    // hour is 0.
    EXPECT_EQ(almost.GetDay(), 31);
    EXPECT_EQ(almost.GetMonth(), 12);
    EXPECT_EQ(almost.GetHour(), 0);
    COleDateTime t(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.GetSecond(), 58);
    EXPECT_EQ(t.GetDayOfWeek(), 5); // a Thursday
}

TEST(OleDateTimeTest, InvalidPartsGiveInvalidStatusAndKeepTheValue)
{
    COleDateTime t(5.0);
    // SetDateTime answers 1 on failure (2023 has no 29 February) and leaves the stored value
    // alone; each getter then gives -1 and Format an empty string.
    EXPECT_EQ(t.SetDateTime(2023, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(t.Value(), 5.0);
    EXPECT_EQ(t.GetYear(), -1);
    EXPECT_EQ(t.Format("%Y"), "");
    for (int bad : {-1, 24})
        EXPECT_EQ(COleDateTime(2020, 1, 1, bad, 0, 0).GetStatus(), COleDateTime::invalid);
    // Year 99 lies below year 100, the lowest year among the valid cases.
    EXPECT_EQ(COleDateTime(99, 1, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(1e12).GetYear(), -1);
}

TEST(OleDateTimeTest, FormatAndOrder)
{
    COleDateTime t(2026, 3, 4, 5, 6, 7);
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2026-03-04 05:06:07");
    EXPECT_EQ(t.Format("%b %d, %Y %H:%M:%S "), "Mar 04, 2026 05:06:07 ");
    // Before day 0 the fraction still counts forwards: -1.75 (18:00) is later than -1.25 (06:00).
    EXPECT_TRUE(COleDateTime(-1.25) < COleDateTime(-1.75));
    EXPECT_TRUE(COleDateTime(-1.75) < COleDateTime(0.0));
    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_GE(now.GetYear(), 2024);
}
