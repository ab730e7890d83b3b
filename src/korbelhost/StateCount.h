#pragma once
// IStateCount: how many calls have changed an instrument's settings so far,
// whoever made them. A caller that reads the same number after its set-up
// and after its data knows that nobody changed the settings in between; a
// call that takes data (Sweep, GetTrace, MeasureSignal) or only reads is not
// counted. A driver object that counts answers IStateCount::IID in
// QueryInterface; one that does not cannot tell.
//
// The contract the asset server's watch relies on: the number grows by
// exactly one for each call of the changing group (SetProperty1,
// Initialize, Cleanup, Setup, Preset, SetCorrection, Send/ClearAmpCorrection,
// SetUsePreamp, SetMaxHold, RestoreState, SetState, SetDemod,
// SetContinuousSweep, Tune) that the object was given, once that call has
// returned and before its answer, whatever its status (a failing call may
// have changed part of the settings); by one more for each change the
// driver learns of otherwise (the instrument's front panel); and by nothing
// else. The watch counts the changing calls of the program it watches and
// takes any difference for somebody else's change: a driver that counts a
// call twice, skips a failing one or counts a read stops that program's run
// with a false 11291, and one that skips a change hides it.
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
