/*
 * Converts between the day-count value and calendar parts with the std::chrono civil calendar, and
 * between the value and text with strftime and strptime. Split turns a value into a date and
 * seconds since midnight and rejects years outside 100 to 9999; Part and Format both read from it.
 * Reading tries fixed numeric forms, then forms built from the locale's nl_langinfo strings, and
 * each form must cover the whole text.
 */
#include "platform/OleDateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include <langinfo.h>

namespace
{
using namespace std::chrono;

constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);
constexpr double kMinValue = -657434.0;      // 1 January 100
constexpr double kMaxValue = 2958465.999999; // 31 December 9999, 23:59:59

struct Broken
{
    year_month_day ymd;
    int secs; // seconds since midnight
};

bool Split(double value, Broken& out)
{
    if (!std::isfinite(value) || value < kMinValue || value > kMaxValue + 1.0)
        return false;
    double whole = 0.0;
    // The fraction's magnitude is the time of day on both sides of day 0. For example, -1.25 gives
    // whole -1 and 21600 seconds, which is 29 December 1899, 06:00.
    const double frac = std::fabs(std::modf(value, &whole));
    long long secs = std::llround(frac * 86400.0);
    long long day = static_cast<long long>(whole);
    // Rounding can reach a full day. For example, 2.9999999 gives 86399.99 seconds, rounded to
    // 86400, so the result is day 3 at 00:00.
    if (secs >= 86400)
    {
        secs -= 86400;
        day += 1;
    }
    out.ymd = year_month_day(kEpoch + days(day));
    out.secs = static_cast<int>(secs);
    return out.ymd.ok() && int(out.ymd.year()) >= 100 && int(out.ymd.year()) <= 9999;
}
} // namespace

COleDateTime COleDateTime::GetCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

int COleDateTime::SetDateTime(int y, int mo, int d, int h, int mi, int s)
{
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)),
                             day(static_cast<unsigned>(d))};
    // ymd.ok() rejects days the month lacks, such as 29 February 2023, which the 1 to 31 check
    // lets through; on failure m_dt keeps its old value.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || !ymd.ok() || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    {
        m_status = invalid;
        return 1;
    }
    const double dayNo = static_cast<double>((sys_days(ymd) - kEpoch).count());
    const double time = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day 0 the time is subtracted, so the fraction's magnitude stays the time of day: day
    // -1 at 06:00 stores -1.25.
    m_dt = dayNo >= 0 ? dayNo + time : dayNo - time;
    m_status = valid;
    return 0;
}

int COleDateTime::Part(int which) const
{
    Broken b;
    if (m_status != valid || !Split(m_dt, b))
        return -1;
    switch (which)
    {
    case 0:
        return int(b.ymd.year());
    case 1:
        return static_cast<int>(unsigned(b.ymd.month()));
    case 2:
        return static_cast<int>(unsigned(b.ymd.day()));
    case 3:
        return b.secs / 3600;
    case 4:
        return b.secs / 60 % 60;
    case 5:
        return b.secs % 60;
    default:
        return static_cast<int>(weekday(sys_days(b.ymd)).c_encoding()) + 1;
    }
}

double COleDateTime::Ordinal() const
{
    double whole = 0.0;
    const double frac = std::fabs(std::modf(m_dt, &whole));
    // The fraction is always added forward. For example, -1.25 gives -0.75, between -1 and 0, so
    // operator< orders by time; -1.75, 18:00 the same day, gives -0.25.
    return whole + frac;
}

CString COleDateTime::Format(const char* format) const
{
    Broken b;
    if (m_status != valid || !Split(m_dt, b) || !format)
        return CString();
    std::tm tm{};
    tm.tm_year = int(b.ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(unsigned(b.ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(unsigned(b.ymd.day()));
    tm.tm_hour = b.secs / 3600;
    tm.tm_min = b.secs / 60 % 60;
    tm.tm_sec = b.secs % 60;
    tm.tm_wday = static_cast<int>(weekday(sys_days(b.ymd)).c_encoding());
    tm.tm_yday = static_cast<int>((sys_days(b.ymd) - sys_days(b.ymd.year() / January / 1)).count());
    tm.tm_isdst = -1;
    char buf[256];
    // strftime gives 0 when the result does not fit in buf, so an over-long result yields the
    // empty text.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return CString(buf, static_cast<int>(n));
}

namespace
{
// The whole text read by the strptime form (blanks after it allowed) into a
// valid date.
bool bReadWhole(const char* text, const std::string& form, COleDateTime& when)
{
    if (form.empty())
        return false;
    // Zeroed so that fields the form does not read, such as the time in a date-only form, stay 0
    // and give midnight.
    std::tm tm{};
    const char* rest = strptime(text, form.c_str(), &tm);
    if (!rest)
        return false;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    COleDateTime read;
    // SetDateTime checks the fields that were read; when is assigned only after it succeeds, so a
    // failed read leaves it unchanged.
    if (*rest != '\0' || read.SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                          tm.tm_min, tm.tm_sec) != 0)
        return false;
    when = read;
    return true;
}

// The locale's forms to try, those with a time first.
std::vector<std::string> LocaleForms()
{
    const std::string date = nl_langinfo(D_FMT);
    const std::string time = nl_langinfo(T_FMT);
    const std::string dateTime = nl_langinfo(D_T_FMT);
    std::string longYear = date;
    // A two-digit year form reads the four-digit years the user interface shows.
    if (const auto at = longYear.find("%y"); at != std::string::npos)
        longYear.replace(at, 2, "%Y");
    std::vector<std::string> forms;
    // Combined forms come first, and longYear comes before date: a year below 100 that %Y reads is
    // rejected by SetDateTime, so the two-digit form is tried after it.
    for (const std::string& day : {longYear, date})
        if (!day.empty() && !time.empty())
            forms.push_back(day + " " + time);
    forms.push_back(dateTime);
    forms.push_back(longYear);
    forms.push_back(date);
    return forms;
}
} // namespace

bool COleDateTime::bReadExchanged(const CString& text, COleDateTime& when)
{
    std::string trimmed = text.str();
    const auto first = trimmed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    trimmed.erase(0, first);
    // Digits and signs only: the same in every locale.
    for (const char* form : {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d"})
        if (bReadWhole(trimmed.c_str(), form, when))
            return true;
    for (const std::string& form : LocaleForms())
        if (bReadWhole(trimmed.c_str(), form, when))
            return true;
    return false;
}
