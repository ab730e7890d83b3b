#pragma once
// COleDateTime: a date and time as days since 30 December 1899 (the fraction
// is the time of day), with a status.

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

    double Value() const { return m_dt; }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus s) { m_status = s; }

    friend bool operator==(const COleDateTime& a, const COleDateTime& b)
    {
        return a.m_dt == b.m_dt && a.m_status == b.m_status;
    }

private:
    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
