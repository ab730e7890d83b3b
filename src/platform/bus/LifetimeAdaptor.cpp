/*
 * Forwards Hold and Release to CServerLifetime, keyed by the caller's unique name taken from the
 * message being handled.
 */
#include "platform/bus/LifetimeAdaptor.h"

CLifetimeAdaptor::CLifetimeAdaptor(sdbus::IConnection& connection, std::string objectPath,
                                   CServerLifetime& lifetime, std::optional<sdbus::Error> refusal)
    : AdaptorInterfaces(connection, std::move(objectPath)), m_lifetime(lifetime),
      m_refusal(std::move(refusal))
{
    registerAdaptor();
}

CLifetimeAdaptor::~CLifetimeAdaptor()
{
    unregisterAdaptor();
}

std::string CLifetimeAdaptor::Caller() const
{
    const sdbus::Message* call = getObject().getCurrentlyProcessedMessage();
    return call ? call->getSender() : std::string();
}

void CLifetimeAdaptor::Hold()
{
    // The refusal is checked first, so a refusing service counts no holds at all.
    if (m_refusal)
        throw *m_refusal;
    if (!m_lifetime.bHold(Caller()))
        throw sdbus::Error(lifetime_names::ERROR_QUITTING,
                           "The service is ending; hold it again to start anew");
}

void CLifetimeAdaptor::Release()
{
    // A release by a client holding nothing is answered without error.
    m_lifetime.bRelease(Caller());
}
