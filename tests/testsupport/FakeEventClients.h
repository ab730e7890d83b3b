#pragma once
// In-process stand-ins for the programs that use the event service: sinks
// that record what is delivered to them (by code, by entry, either or
// neither), can fail from a given call on or be held inside a call, and a
// source that records level changes into a journal shared with others.

#include "ravlindll/VrexEventInterfaces.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Delivery
{
    bool bByCode = false; // OnEventCode, else OnEventEntry
    EventCode code;
    std::string description;
    FileTime timeStamp = 0; // by entry only
    bool operator==(const Delivery&) const = default;
};

class RecordingSink
{
public:
    virtual ~RecordingSink() = default;

    // Calls from the n-th on (1 = the first) return E_FAIL.
    void FailFromCall(int n);
    // The next call waits inside the sink until Release.
    void HoldNextCall();
    void Release();
    // Waits (at most 10 s) until a call is held; false when none came.
    bool bWaitUntilHeld();
    // Waits (at most 10 s) until count deliveries arrived.
    bool bWaitForCount(std::size_t count);
    // Waits (at most 10 s) until count calls were made, failed ones too.
    bool bWaitForCalls(int count);
    std::vector<Delivery> Deliveries() const;
    // The descriptions of the deliveries, in order.
    std::vector<std::string> Descriptions() const;
    int Calls() const;

protected:
    HRESULT Record(Delivery delivery);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
    int m_calls = 0;
    int m_failFrom = 0;
    bool m_bHoldNext = false;
    bool m_bHeld = false;
};

class CodeSink : public RecordingSink, public IVrexEventSinkEC
{
public:
    HRESULT OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                        const std::string& description) override;
};

class EntrySink : public RecordingSink, public IVrexEventSink
{
public:
    HRESULT OnEventEntry(const EventEntryPtr& entry) override;
};

class CodeAndEntrySink : public RecordingSink, public IVrexEventSinkEC, public IVrexEventSink
{
public:
    HRESULT OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                        const std::string& description) override;
    HRESULT OnEventEntry(const EventEntryPtr& entry) override;
};

class NoCallbackSink : public IVrexUnknown
{
};

// A journal of level changes, shared by the sources that write into it.
struct LevelJournal
{
    std::mutex mutex;
    std::vector<std::pair<int, std::int16_t>> calls; // (source number, level)
};

class RecordingSource : public IVrexEventSource
{
public:
    RecordingSource(std::shared_ptr<LevelJournal> journal, int number, HRESULT result = S_OK)
        : m_journal(std::move(journal)), m_number(number), m_result(result)
    {
    }
    HRESULT EventLevelChanged(std::int16_t levelVector) override;

private:
    std::shared_ptr<LevelJournal> m_journal;
    int m_number;
    HRESULT m_result;
};
