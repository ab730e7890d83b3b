/*
 * Implements the bus objects a client exports so the server can call its sinks and sources. Every
 * call is first checked against the server's bus name, which is stored at construction. A mismatch
 * throws an AccessDenied sdbus::Error, which sdbus-c++ sends back as the call's error reply. Sink
 * calls build or decode an event entry, queue it on the delivery entry and answer with the queue's
 * result. The source call is answered asynchronously: its sdbus result is kept so that a call
 * thread can answer after the adaptor method has returned.
 */
#include "ravlindll/EventCallbackObjects.h"

#include "ravlindll/RavlinBus.h"

#include <exception>

namespace
{
constexpr const char* ERROR_ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied";

// Throws the refusal unless the call comes from the server.
void CheckSender(const sdbus::IObject& object, const std::string& server)
{
    const sdbus::Message* call = object.getCurrentlyProcessedMessage();
    // With no message being processed there is no sender to check, so the call is refused as well.
    if (!call || call->getSender() != server)
        throw sdbus::Error(ERROR_ACCESS_DENIED, "Only the event server calls this object");
}

// Sends the answer; a server that has gone no longer waits for it.
void Answer(const sdbus::Result<std::uint32_t>& result, HRESULT hr)
{
    try
    {
        // returnResults can throw once the server's connection is gone; the error is dropped
        // because no one waits for the answer.
        result.returnResults(hr);
    }
    catch (const sdbus::Error&)
    {
        return;
    }
}
} // namespace

CSinkCallbackObject::CSinkCallbackObject(sdbus::IConnection& connection, std::string objectPath,
                                         std::string server,
                                         std::shared_ptr<CVrexSinkMapEntry> delivery)
    : AdaptorInterfaces(connection, std::move(objectPath)), m_server(std::move(server)),
      m_delivery(std::move(delivery))
{
    registerAdaptor();
}

CSinkCallbackObject::~CSinkCallbackObject()
{
    unregisterAdaptor();
}

void CSinkCallbackObject::CheckCaller() const
{
    CheckSender(getObject(), m_server);
}

std::uint32_t CSinkCallbackObject::OnEventCode(const std::uint32_t& ECselect,
                                               const std::uint32_t& ECcode,
                                               const std::string& description)
{
    CheckCaller();
    auto event = std::make_shared<VrexEventEntry>();
    event->SetEventCode({ECselect, ECcode});
    event->SetDescription(description);
    return m_delivery->bQueue(std::move(event)) ? S_OK : E_FAIL;
}

std::uint32_t CSinkCallbackObject::OnEventEntry(const std::vector<std::uint8_t>& entry)
{
    CheckCaller();
    EventEntryPtr event = ravlin_bus::FromBlob(entry);
    // A blob that does not decode is answered with E_INVALIDARG and nothing is queued.
    if (!event)
        return E_INVALIDARG;
    return m_delivery->bQueue(std::move(event)) ? S_OK : E_FAIL;
}

CSourceCallbackObject::CSourceCallbackObject(sdbus::IConnection& connection, std::string objectPath,
                                             std::string server,
                                             std::shared_ptr<IVrexEventSource> source,
                                             CCallThreads& calls)
    : AdaptorInterfaces(connection, std::move(objectPath)), m_server(std::move(server)),
      m_source(std::move(source)), m_calls(calls)
{
    registerAdaptor();
}

CSourceCallbackObject::~CSourceCallbackObject()
{
    unregisterAdaptor();
}

void CSourceCallbackObject::EventLevelChanged(sdbus::Result<std::uint32_t>&& result,
                                              std::int16_t levelVector)
{
    CheckSender(getObject(), m_server);
    // The result is held by a shared pointer so that both the closure and the failure answer below
    // reach the same result.
    auto answer = std::make_shared<sdbus::Result<std::uint32_t>>(std::move(result));
    const bool bStarted = m_calls.bRun(
        [source = m_source, answer, levelVector]
        {
            HRESULT hr = E_FAIL;
            try
            {
                hr = source->EventLevelChanged(levelVector);
            }
            catch (const std::exception&)
            {
                // Only std::exception is caught; the source's failure becomes E_FAIL.
                hr = E_FAIL; // the source's failure is its answer
            }
            Answer(*answer, hr);
        });
    // When no call thread takes the work, the call is answered here, so the server's call still
    // gets its E_FAIL.
    if (!bStarted)
        Answer(*answer, E_FAIL);
}
