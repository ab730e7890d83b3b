#pragma once
// IStateCount: how many calls have changed an instrument's settings so far,
// whoever made them. A caller that reads the same number after its set-up
// and after its data knows that nobody changed the settings in between; a
// call that takes data (Sweep, GetTrace, MeasureSignal) or only reads is not
// counted. The number only grows, once a counted call has run. A driver
// object that counts answers IStateCount::IID in QueryInterface; one that
// does not cannot tell.
//
// May be called from any thread.

#include "korbelhost/KorbelStatus.h"

#include <cstdint>
#include <string_view>

class IStateCount
{
public:
    static constexpr std::string_view IID = "IStateCount";

    virtual ~IStateCount() = default;

    virtual KSTATUS GetStateCount(std::uint64_t& count) = 0;
};
