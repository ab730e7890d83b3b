#pragma once
// CSettingsWatch: what a pooled driver object on the bus expects of its
// instrument's count of changed settings on behalf of the client that holds
// its control, so that the holder's data calls are answered only with data
// of the holder's own set-up, without a call of the holder's own to read
// the count.
//
// The watch begins when the client that has the control asks for it, and
// ends with the control (the bus object then passes no client). The count
// it expects is noted at the holder's first call that changes the settings
// after that, or after a data call (a set-up's start; what changed the
// settings before it is what the set-up meets), and grows by one for each
// of the holder's changing calls once it has run (as the count does). A
// data call of the holder is answered only while the count is what the
// watch expects (so a segment's second sweep is checked against its set-up
// too); before the first set-up it notes the count itself.
// Another client's calls are not watched: while the holder has the control
// they are refused anyway, and one admitted before its take that changes
// the settings afterwards is what the watch finds.
//
// Data: the watched client, the count expected, whether it was noted since
// the watch began and whether the next change begins a set-up. One mutex; Begin on the bus's loop
// thread, the rest on the holder's call threads.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class CSettingsWatch
{
public:
    // The client that has the control asked for the watch: its own calls are
    // watched from now on.
    void Begin(const std::string& client);
    // The calls below take the client (empty: a call not watched).
    // Before a changing call of the client runs, with the count then (none
    // when it cannot be read).
    void BeforeChange(const std::string& client, std::optional<std::uint64_t> count);
    // After a changing call of the client has run.
    void AfterChange(const std::string& client);
    // Before and after a data call of the client, with the count then: false
    // when the settings changed otherwise than by the client's own calls
    // since its set-up. A count that cannot be read is no finding.
    bool bKept(const std::string& client, std::optional<std::uint64_t> count);
    // A data call of the client has ended: its next changing call begins a
    // set-up.
    void DataTaken(const std::string& client);

private:
    bool bWatches(const std::string& client) const
    {
        return !client.empty() && client == m_sClient;
    }

    std::mutex m_mutex;
    std::string m_sClient;
    std::uint64_t m_nExpected = 0;
    bool m_bNoted = false;
    bool m_bSetUpDue = true;
};
