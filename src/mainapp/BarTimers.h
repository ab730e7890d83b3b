#pragma once
// IBarTimers: the numbered timers of the outlook bar, handed in so that a
// test fires them itself instead of waiting. SetTimer starts (or restarts)
// timer nId with the period given; KillTimer stops it (nothing when it does
// not run). When a timer fires, whoever runs it calls the bar's OnTimer with
// the id; a stopped timer never fires. Without an object of this kind the
// bar runs its timers on Qt's own.
//
// User-interface thread only.

class IBarTimers
{
public:
    virtual ~IBarTimers() = default;
    virtual void SetTimer(unsigned int nId, int nMilliseconds) = 0;
    virtual void KillTimer(unsigned int nId) = 0;
};
