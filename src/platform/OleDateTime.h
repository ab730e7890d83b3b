#pragma once
// COleDateTime: a date and time as days since 30 December 1899 (the fraction
// is the time of day), with a status. Before that day the whole part counts
// days backwards while the fraction still counts the time forward from
// midnight (-1.25 is 29 December 1899, 06:00). Years 100 to 9999.

#include "platform/String.h"

class COleDateTime
{
public:
    enum DateTimeStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleDateTime() = default;
    explicit COleDateTime(double days) : m_dt(days) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        SetDateTime(year, month, day, hour, minute, second);
    }

    // The local time now, to the second.
    static COleDateTime GetCurrentTime();

    double Value() const { return m_dt; }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus s) { m_status = s; }

    // Sets the date and time; 0 on success. Out-of-range parts leave the
    // value unchanged and make the status invalid (1 returned).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

    // Parts of the date, rounded to the second; -1 unless the date is valid
    // and in range.
    int GetYear() const { return Part(0); }
    int GetMonth() const { return Part(1); }
    int GetDay() const { return Part(2); }
    int GetHour() const { return Part(3); }
    int GetMinute() const { return Part(4); }
    int GetSecond() const { return Part(5); }
    // 1 for Sunday to 7 for Saturday; -1 as above.
    int GetDayOfWeek() const { return Part(6); }

    // The date through strftime's conversions; the empty
    // text unless the date is valid and in range.
    CString Format(const char* format) const;

    // Reads a date of an exchanged text file: the written form, yyyy-MM-dd
    // with or without a time hh:mm:ss after a blank or a 'T', or the form of
    // the calling thread's time locale (LC_TIME: the user's, as the program
    // start sets it): its date form (with the year in four digits or as the
    // form has it), with or without its time form after a blank, or its
    // date-and-time form. A date alone is midnight. Blanks around the text
    // are ignored; false, and when left as it was, when the text reads in
    // none of these or names no valid date.
    static bool bReadExchanged(const CString& text, COleDateTime& when);

    friend bool operator==(const COleDateTime& a, const COleDateTime& b)
    {
        return a.m_dt == b.m_dt && a.m_status == b.m_status;
    }
    friend bool operator<(const COleDateTime& a, const COleDateTime& b)
    {
        return a.Ordinal() < b.Ordinal();
    }

private:
    int Part(int which) const;
    // The value on a continuous time line (the fraction counted from the
    // whole part's midnight forwards on both sides of day 0).
    double Ordinal() const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
