#pragma once
// CSinkList: the sinks advised on a connection point, each under its cookie
// (1, 2, ... in order of advising, never 0 and never given twice). The list
// holds one reference to each sink until it is removed.
//
// Not locked: its owner guards it, and calls the sinks from a copy (All)
// after letting its lock go.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

template <class Sink> class CSinkList
{
public:
    // Keeps the sink; its cookie.
    long Add(std::shared_ptr<Sink> sink)
    {
        m_sinks.emplace_back(++m_nLastCookie, std::move(sink));
        return m_nLastCookie;
    }
    // Takes the sink of the cookie out and hands it over (so that the caller
    // lets it go after its lock); null for an unknown cookie.
    std::shared_ptr<Sink> Remove(long cookie)
    {
        auto it = std::find_if(m_sinks.begin(), m_sinks.end(),
                               [cookie](const auto& entry) { return entry.first == cookie; });
        if (it == m_sinks.end())
            return nullptr;
        std::shared_ptr<Sink> sink = std::move(it->second);
        m_sinks.erase(it);
        return sink;
    }
    // Every sink, in order of advising.
    std::vector<std::shared_ptr<Sink>> All() const
    {
        std::vector<std::shared_ptr<Sink>> sinks;
        for (const auto& entry : m_sinks)
            sinks.push_back(entry.second);
        return sinks;
    }

private:
    std::vector<std::pair<long, std::shared_ptr<Sink>>> m_sinks;
    long m_nLastCookie = 0;
};
