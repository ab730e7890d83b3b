#pragma once
// IKorbelObject: a driver object as the asset server makes it and hands it
// out: the interfaces it implements, reached by interface id, and its
// connection point for completion events (IKorbelEvent).
//
// Ownership: the object is shared (std::shared_ptr); the asset server's pool
// holds one reference and every client that got the object holds one. An
// interface pointer from QueryInterface is valid as long as the object
// lives, so a client keeps the object while it uses its interfaces.
//
// Every operation may be called from any thread. After Unadvise returns, the
// sink gets no further event: Unadvise waits for an event being delivered
// (except when it is called from inside an AEvent, on the driver's thread),
// so its caller holds no lock that a sink's AEvent takes.

#include "korbelhost/KorbelEvent.h"
#include "korbelhost/KorbelStatus.h"

#include <memory>
#include <string_view>

class IKorbelObject
{
public:
    virtual ~IKorbelObject() = default;

    // The interface of that id (IKorbel::IID, IEMIReceiver::IID, ...), or
    // null when the object does not implement it.
    virtual void* QueryInterface(std::string_view iid) = 0;

    // Advises a sink: the object keeps it until Unadvise and fills in its
    // cookie (never 0). ASSET_E_FAIL for a null sink.
    virtual KSTATUS Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie) = 0;
    // Takes back the sink of that cookie; ASSET_E_FAIL for an unknown cookie.
    virtual KSTATUS Unadvise(long cookie) = 0;
};

// The interface I of an object, typed: QueryKorbelInterface<IKorbel>(object).
template <class I> I* QueryKorbelInterface(IKorbelObject& object)
{
    return static_cast<I*>(object.QueryInterface(I::IID));
}
