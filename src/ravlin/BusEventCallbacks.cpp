#include "ravlin/BusEventCallbacks.h"

#include "ravlindll/Ravlin1Proxy.h"
#include "ravlindll/RavlinBus.h"

namespace
{
// Runs a call to the client; a failed or timed-out call fails.
template <class Call> HRESULT Called(Call call)
{
    try
    {
        return call();
    }
    catch (const sdbus::Error&)
    {
        // Only sdbus::Error is caught here; any other exception reaches the caller.
        return E_FAIL;
    }
}

// Calls a client's sink object: every SINK_AWAIT-th call waits for the
// client's answer (and so for all before it), the others are only sent.
class SinkCaller
{
public:
    SinkCaller(sdbus::IConnection& connection, const std::string& client,
               const std::string& objectPath)
        : m_proxy(sdbus::createProxy(connection, client, objectPath))
    {
    }

    template <class... Arguments> HRESULT Call(const char* method, const Arguments&... arguments)
    {
        return Called(
            [&]
            {
                sdbus::MethodCall call = m_proxy->createMethodCall(SINK_INTERFACE, method);
                (call << ... << arguments);
                // The counter is raised before the test. With SINK_AWAIT 3, calls 1 and 2 go out
                // without a reply. Call 3 resets the counter and waits, and its answer shows that
                // the client has handled all three.
                if (++m_unanswered < ravlin_bus::SINK_AWAIT)
                {
                    call.dontExpectReply();
                    m_proxy->callMethod(call);
                    return S_OK;
                }
                // The reset comes before the blocking call, so a failed or timed-out wait still
                // starts a fresh count of unanswered calls.
                m_unanswered = 0;
                // An error reply or a time-out throws sdbus::Error, which Called turns into
                // E_FAIL. A normal reply carries the client's own HRESULT as an unsigned 32-bit
                // value, which is then cast back.
                sdbus::MethodReply reply = m_proxy->callMethod(call, ravlin_bus::CALLBACK_TIMEOUT);
                std::uint32_t result = E_FAIL;
                reply >> result;
                return static_cast<HRESULT>(result);
            });
    }

private:
    static constexpr const char* SINK_INTERFACE =
        com::vosbeck::Ravlin1::EventSink_proxy::INTERFACE_NAME;
    std::unique_ptr<sdbus::IProxy> m_proxy;
    std::uint32_t m_unanswered = 0; // only the sink's delivery thread calls
};

class CBusEventSink : public IVrexEventSinkEC
{
public:
    CBusEventSink(sdbus::IConnection& connection, const std::string& client,
                  const std::string& objectPath)
        : m_caller(connection, client, objectPath)
    {
    }
    HRESULT OnEventCode(std::uint32_t ECselect, std::uint32_t ECcode,
                        const std::string& description) override
    {
        return m_caller.Call("OnEventCode", ECselect, ECcode, description);
    }

private:
    SinkCaller m_caller;
};

class CBusEventEntrySink : public IVrexEventSink
{
public:
    CBusEventEntrySink(sdbus::IConnection& connection, const std::string& client,
                       const std::string& objectPath)
        : m_caller(connection, client, objectPath)
    {
    }
    HRESULT OnEventEntry(const EventEntryPtr& entry) override
    {
        // The entry goes out as its persistent blob, the same form in which the log stores it.
        return m_caller.Call("OnEventEntry", entry->GetPersistentObject());
    }

private:
    SinkCaller m_caller;
};

// Has no callbacks, so a client that named no sink kind stays registered but has nothing delivered
// to it.
class CBusSilentSink : public IVrexUnknown
{
};

class SourceProxy : public sdbus::ProxyInterfaces<com::vosbeck::Ravlin1::EventSource_proxy>
{
public:
    SourceProxy(sdbus::IConnection& connection, std::string client, std::string objectPath)
        : ProxyInterfaces(connection, std::move(client), std::move(objectPath))
    {
        // The proxy is registered once its base is built and unregistered in the destructor, as
        // sdbus-c++ ProxyInterfaces classes require.
        registerProxy();
    }
    ~SourceProxy() { unregisterProxy(); }
};

class CBusEventSource : public IVrexEventSource
{
public:
    CBusEventSource(sdbus::IConnection& connection, std::string client, std::string objectPath)
        : m_proxy(connection, std::move(client), std::move(objectPath))
    {
    }
    HRESULT EventLevelChanged(std::int16_t levelVector) override
    {
        // Unlike sink calls, every level change blocks until the source answers or the call fails.
        return Called([&] { return m_proxy.EventLevelChanged(levelVector); });
    }

private:
    SourceProxy m_proxy;
};
} // namespace

namespace bus_event_callbacks
{
std::shared_ptr<IVrexUnknown> MakeSink(sdbus::IConnection& connection, const std::string& client,
                                       const std::string& objectPath, std::uint32_t kinds)
{
    // When both sink bits are set, the event-code sink wins and OnEventEntry is never called.
    if (kinds & ravlin_bus::SINK_EVENT_CODE)
        return std::make_shared<CBusEventSink>(connection, client, objectPath);
    if (kinds & ravlin_bus::SINK_EVENT_ENTRY)
        return std::make_shared<CBusEventEntrySink>(connection, client, objectPath);
    return std::make_shared<CBusSilentSink>();
}

std::shared_ptr<IVrexEventSource> MakeSource(sdbus::IConnection& connection,
                                             const std::string& client,
                                             const std::string& objectPath, std::uint32_t kinds)
{
    // The null result is passed over by the server when it gathers sources for a level change, and
    // again by the notifier thread.
    if (!(kinds & ravlin_bus::SOURCE_LEVEL_CHANGED))
        return nullptr;
    return std::make_shared<CBusEventSource>(connection, client, objectPath);
}
} // namespace bus_event_callbacks
