/*
 * Implements the recording sinks and the source. Every sink callback goes through Record, which
 * counts the call under one mutex, may park it until Release or fail it, and otherwise appends the
 * delivery. The test's waits watch that same state through one condition variable, and each gives
 * up after WAIT_LIMIT.
 */
#include "testsupport/FakeEventClients.h"

namespace
{
// Sixty seconds bounds every wait, so a delivery that never comes fails the test instead of
// hanging it.
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);
}

void RecordingSink::FailFromCall(int n)
{
    std::lock_guard lock(m_mutex);
    m_failFrom = n;
}

void RecordingSink::HoldNextCall()
{
    std::lock_guard lock(m_mutex);
    m_bHoldNext = true;
}

void RecordingSink::Release()
{
    std::lock_guard lock(m_mutex);
    m_bHoldNext = false;
    // Clearing m_bHeld wakes the call parked in Record; clearing m_bHoldNext also cancels a hold
    // not yet taken.
    m_bHeld = false;
    m_changed.notify_all();
}

bool RecordingSink::bWaitUntilHeld()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, WAIT_LIMIT, [this] { return m_bHeld; });
}

bool RecordingSink::bWaitForCount(std::size_t count)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, WAIT_LIMIT, [&] { return m_deliveries.size() >= count; });
}

bool RecordingSink::bWaitForCalls(int count)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, WAIT_LIMIT, [&] { return m_calls >= count; });
}

std::vector<Delivery> RecordingSink::Deliveries() const
{
    std::lock_guard lock(m_mutex);
    return m_deliveries;
}

std::vector<std::string> RecordingSink::Descriptions() const
{
    std::vector<std::string> found;
    for (const Delivery& delivery : Deliveries())
        found.push_back(delivery.description);
    return found;
}

int RecordingSink::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

HRESULT RecordingSink::Record(Delivery delivery)
{
    std::unique_lock lock(m_mutex);
    // Counted before any hold or failure, so bWaitForCalls also sees calls that end up failing.
    ++m_calls;
    if (m_bHoldNext)
    {
        m_bHoldNext = false;
        m_bHeld = true;
        m_changed.notify_all();
        // The wait releases the mutex, so the test can call Release and read state meanwhile.
        m_changed.wait(lock, [this] { return !m_bHeld; });
    }
    // A m_failFrom of 0 means never fail; with FailFromCall(3), calls 1 and 2 are recorded and
    // calls 3 onward return E_FAIL unrecorded.
    if (m_failFrom > 0 && m_calls >= m_failFrom)
    {
        // Notified even on failure, so a bWaitForCalls waiter sees the counted call.
        m_changed.notify_all();
        return E_FAIL;
    }
    m_deliveries.push_back(std::move(delivery));
    m_changed.notify_all();
    return S_OK;
}

HRESULT CodeSink::OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                              const std::string& description)
{
    return Record({true, {ECselect, ECcode}, description, 0});
}

HRESULT EntrySink::OnEventEntry(const EventEntryPtr& entry)
{
    return Record({false, entry->GetEventCode(), entry->GetDescription(), entry->GetTimeStamp()});
}

HRESULT CodeAndEntrySink::OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                                      const std::string& description)
{
    return Record({true, {ECselect, ECcode}, description, 0});
}

HRESULT CodeAndEntrySink::OnEventEntry(const EventEntryPtr& entry)
{
    return Record({false, entry->GetEventCode(), entry->GetDescription(), entry->GetTimeStamp()});
}

HRESULT RecordingSource::EventLevelChanged(std::int16_t levelVector)
{
    std::lock_guard lock(m_journal->mutex);
    // Several sources may write into one journal, so the journal's own mutex guards it.
    m_journal->calls.emplace_back(m_number, levelVector);
    return m_result;
}
