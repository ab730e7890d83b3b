/*
 * Reads the system clock's time since 1970, cuts it to 100-ns units and adds the 1601 offset.
 */
#include "ravlindll/EventRecords.h"

#include <chrono>

FileTime FileTimeNow()
{
    using namespace std::chrono;
    const auto sinceUnix = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    return FILETIME_UNIX_EPOCH + static_cast<FileTime>(sinceUnix.count() / 100);
}
