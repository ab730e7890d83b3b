#pragma once
// IKorbelServerC: the sink through which the asset server tells a connected
// client that the asset list changed. After every change the server calls
// ASEvent with 0 on every connected sink in turn, on the thread of the call
// that made the change, without holding its lock (a sink may call the
// server back). The result is not used; a sink throws nothing.

#include "korbelhost/KorbelStatus.h"

class IKorbelServerC
{
public:
    virtual ~IKorbelServerC() = default;
    virtual KSTATUS ASEvent(long nID) noexcept = 0;
};
