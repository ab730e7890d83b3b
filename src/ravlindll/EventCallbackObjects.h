#pragma once
// The objects a client of the event service exports on its bus connection
// so that the server can call its sinks and sources (Ravlin1.xml):
// CSinkCallbackObject (OnEventCode, OnEventEntry) and CSourceCallbackObject
// (EventLevelChanged). Only the server instance the client holds may call
// them; any other caller is refused.
//
// A sink object hands each event to the sink's local delivery entry, whose
// own thread calls the sink, and answers at once: S_OK, or E_FAIL once that
// entry is dead (its sink failed), which ends the server's deliveries too.
// So the connection's event loop never waits for a sink. A source object
// calls the source's EventLevelChanged on a call thread and answers with its
// result from there.
//
// The methods run on the connection's event-loop thread. The owner destroys
// an object before the delivery entry, the source and the call threads it
// uses; a call in progress finishes first.

#include "platform/bus/CallThreads.h"
#include "ravlindll/Ravlin1Adaptor.h"
#include "ravlindll/VrexEventInterfaces.h"
#include "ravlindll/VrexSinkMapEntry.h"

#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CSinkCallbackObject
    : public sdbus::AdaptorInterfaces<com::vosbeck::Ravlin1::EventSink_adaptor>
{
public:
    CSinkCallbackObject(sdbus::IConnection& connection, std::string objectPath, std::string server,
                        std::shared_ptr<CVrexSinkMapEntry> delivery);
    ~CSinkCallbackObject();
    CSinkCallbackObject(const CSinkCallbackObject&) = delete;
    CSinkCallbackObject& operator=(const CSinkCallbackObject&) = delete;

private:
    std::uint32_t OnEventCode(const std::uint32_t& ECselect, const std::uint32_t& ECcode,
                              const std::string& description) override;
    std::uint32_t OnEventEntry(const std::vector<std::uint8_t>& entry) override;
    void CheckCaller() const;

    const std::string m_server;
    const std::shared_ptr<CVrexSinkMapEntry> m_delivery;
};

class CSourceCallbackObject
    : public sdbus::AdaptorInterfaces<com::vosbeck::Ravlin1::EventSource_adaptor>
{
public:
    CSourceCallbackObject(sdbus::IConnection& connection, std::string objectPath,
                          std::string server, std::shared_ptr<IVrexEventSource> source,
                          CCallThreads& calls);
    ~CSourceCallbackObject();
    CSourceCallbackObject(const CSourceCallbackObject&) = delete;
    CSourceCallbackObject& operator=(const CSourceCallbackObject&) = delete;

private:
    void EventLevelChanged(sdbus::Result<std::uint32_t>&& result,
                           std::int16_t levelVector) override;

    const std::string m_server;
    const std::shared_ptr<IVrexEventSource> m_source;
    CCallThreads& m_calls;
};
