#pragma once
// What the bus tests read of a driver object the asset server handed out
// over the bus: its IKorbel interface and its object path.

#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/bus/KorbelObjectProxy.h"

#include <memory>
#include <string>

// The IKorbel of a driver object; null for none.
inline IKorbel* Korbel(const std::shared_ptr<IKorbelObject>& object)
{
    return object ? QueryKorbelInterface<IKorbel>(*object) : nullptr;
}

inline const std::string& PathOf(const std::shared_ptr<IKorbelObject>& object)
{
    return dynamic_cast<CKorbelObjectProxy&>(*object).Path();
}
