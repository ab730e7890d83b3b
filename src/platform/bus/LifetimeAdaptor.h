#pragma once
// CLifetimeAdaptor: exports a service's client references on the bus
// (com.vosbeck.Lifetime1 at the service's object path): Hold and Release
// count for the calling client's unique name in the service's
// CServerLifetime. A Hold while the service ends, or while it refuses all
// clients (a set-up that failed), is answered with an error.
//
// The methods run on the connection's event-loop thread. The lifetime
// outlives the adaptor; the connection's loop must not run any more when the
// adaptor is destroyed.

#include "platform/bus/LifetimeNames.h"
#include "platform/bus/ServerLifetime.h"
#include "platform_bus/Lifetime1Adaptor.h"

#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CLifetimeAdaptor : public sdbus::AdaptorInterfaces<com::vosbeck::Lifetime1_adaptor>
{
public:
    // refusal: when set, the error every Hold is answered with.
    CLifetimeAdaptor(sdbus::IConnection& connection, std::string objectPath,
                     CServerLifetime& lifetime, std::optional<sdbus::Error> refusal = std::nullopt);
    ~CLifetimeAdaptor();
    CLifetimeAdaptor(const CLifetimeAdaptor&) = delete;
    CLifetimeAdaptor& operator=(const CLifetimeAdaptor&) = delete;

private:
    void Hold() override;
    void Release() override;
    std::string Caller() const;

    CServerLifetime& m_lifetime;
    const std::optional<sdbus::Error> m_refusal;
};
