/*
 * Converts the service's locations, event options and event entries to and from their bus forms.
 * The vector forms run the single-item ToBus or FromBus over each element through two shared
 * templates. Entries travel as blobs. In both directions a list conversion is all or nothing: the
 * output vector is replaced only when every item converted.
 */
#include "ravlindll/RavlinBus.h"

#include <memory>

namespace ravlin_bus
{
BusLoc ToBus(const Loc& location)
{
    // The struct's fields follow Loc's member order, so get<0> to get<4> in FromBus read them back
    // in the same order.
    return BusLoc(location.hostName, location.processId, location.subSystemName,
                  location.componentName, location.viewName);
}

Loc FromBus(const BusLoc& location)
{
    return {location.get<0>(), location.get<1>(), location.get<2>(), location.get<3>(),
            location.get<4>()};
}

BusEventOptions ToBus(const EventSpec& options)
{
    // The latency goes out as its plain int32 value.
    return BusEventOptions(static_cast<std::int32_t>(options.lat), options.bOrdered,
                           options.bLogged);
}

EventSpec FromBus(const BusEventOptions& options)
{
    // The latency is stored and returned, never acted on: any value passes.
    return {static_cast<EventLatency>(options.get<0>()), options.get<1>(), options.get<2>()};
}

// The ToBus overload is picked by the element type From, so this template serves both locations
// and event options.
template <class To, class From> std::vector<To> Converted(const std::vector<From>& items)
{
    std::vector<To> converted;
    converted.reserve(items.size());
    for (const From& item : items)
        converted.push_back(ToBus(item));
    return converted;
}

template <class To, class From> std::vector<To> ConvertedBack(const std::vector<From>& items)
{
    std::vector<To> converted;
    converted.reserve(items.size());
    for (const From& item : items)
        converted.push_back(FromBus(item));
    return converted;
}

std::vector<BusLoc> ToBus(const std::vector<Loc>& locations)
{
    return Converted<BusLoc>(locations);
}

std::vector<Loc> FromBus(const std::vector<BusLoc>& locations)
{
    return ConvertedBack<Loc>(locations);
}

std::vector<BusEventOptions> ToBus(const std::vector<EventSpec>& eventOptions)
{
    return Converted<BusEventOptions>(eventOptions);
}

std::vector<EventSpec> FromBus(const std::vector<BusEventOptions>& eventOptions)
{
    return ConvertedBack<EventSpec>(eventOptions);
}

// Blobs are collected in a local vector and moved into the output only at the end, so a null entry
// anywhere leaves blobs exactly as it was.
bool bToBlobs(const std::vector<EventEntryPtr>& entries, std::vector<Blob>& blobs)
{
    std::vector<Blob> made;
    made.reserve(entries.size());
    for (const EventEntryPtr& entry : entries)
    {
        if (!entry)
            return false;
        made.push_back(entry->GetPersistentObject());
    }
    blobs = std::move(made);
    return true;
}

EventEntryPtr FromBlob(const Blob& blob)
{
    auto entry = std::make_shared<VrexEventEntry>();
    // A blob that SetPersistentObject refuses yields null rather than a half-filled entry.
    if (!entry->SetPersistentObject(blob))
        return nullptr;
    return entry;
}

bool bFromBlobs(const std::vector<Blob>& blobs, std::size_t maxCount,
                std::vector<EventEntryPtr>& entries)
{
    // The count is checked before any blob is read: with maxCount 10 and 11 blobs, nothing is
    // parsed and entries stays unchanged.
    if (blobs.size() > maxCount)
        return false;
    std::vector<EventEntryPtr> read;
    read.reserve(blobs.size());
    for (const Blob& blob : blobs)
    {
        EventEntryPtr entry = FromBlob(blob);
        if (!entry)
            return false;
        read.push_back(std::move(entry));
    }
    // Reached only when every blob gave an entry; one refused blob returns false with entries
    // untouched.
    entries = std::move(read);
    return true;
}
} // namespace ravlin_bus
