#pragma once
// IKorbelControl: the control of a driver object that several programs share
// through the asset server. The program that has the control is the only one
// whose calls may change the instrument or start or end one of its
// operations; the others' such calls are answered AS_E_INUSE and change
// nothing, while what only reads the instrument's identity is answered to
// all. A driver object reached over the bus answers IKorbelControl::IID in
// QueryInterface; a driver object in the process (which no other program
// reaches) does not.
//
// The control is counted: a program that took it n times has it until it gave
// it back n times, let go of its last use of the object or ended.
//
// May be called from any thread that may call the object.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <string_view>

class IKorbelControl
{
public:
    static constexpr std::string_view IID = "IKorbelControl";

    virtual ~IKorbelControl() = default;

    // ASSET_S_OK when the caller has the control afterwards; AS_E_INUSE when
    // another program has it. holder is the name others are shown.
    virtual KSTATUS TakeControl(const CString& holder) = 0;
    // TakeControl sent without waiting for its answer: the server takes it
    // before the caller's next call, whose answer tells (WatchSettings,
    // GetController). ASSET_S_OK once sent; AS_E_NOSERVER when it cannot be.
    virtual KSTATUS SendTakeControl(const CString& holder) = 0;
    // Gives back one take; ASSET_E_FAIL when the caller has no control.
    virtual KSTATUS GiveControl() = 0;
    // The name of the program that has the control; empty when none has.
    virtual KSTATUS GetController(CString& holder) = 0;
    // Has the server watch the caller's data calls until its control ends:
    // a data call that meets settings somebody else changed since the
    // caller's set-up is then answered AS_E_STATECHANGED and gives no data.
    // ASSET_S_OK when the server watches; ASSET_E_FAIL when the caller does
    // not have the control, or the server cannot watch (one of an earlier
    // build): the caller then checks its data itself.
    virtual KSTATUS WatchSettings() = 0;
};
