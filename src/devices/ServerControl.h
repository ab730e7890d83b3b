#pragma once
// CServerControl: a hold's share in the control a driver object keeps at the
// asset server (IKorbelControl), for the programs that share the object.
// While a receiver hold has it, another program's calls that change the
// instrument are refused there; it is taken once and given back once. A
// driver object in the process (no control) needs none: then nothing is
// taken.
//
// Also the device's reading of its driver object's count of changed
// settings (IStateCount).
//
// Threads: Take, Watch and GiveBack on the thread of the hold; bTaken,
// bWatched and the static functions from any thread.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <optional>

class IKorbelObject;

class CServerControl
{
public:
    // Takes the control at the server unless taken already. False when
    // another program has it (the device's calls that change the instrument
    // are then refused); true otherwise, also for a driver object without
    // control.
    bool bTake(IKorbelObject& object);
    // bTake and Watch in one wait for the server (a run's hold, which asks
    // for the watch with its take): the take is sent without waiting, and
    // the watch's answer tells whether it was made; only when the server
    // does not watch is it asked who has the control.
    bool bTakeWatched(IKorbelObject& object);
    // Gives back what bTake took; nothing when it took nothing. The server's
    // answer (AS_E_NOSERVER: it has ended); ASSET_S_OK when nothing was taken.
    KSTATUS GiveBack(IKorbelObject& object);
    bool bTaken() const { return m_bTaken.load(); }
    // Has the server watch this program's data calls while the control
    // taken lasts (IKorbelControl::WatchSettings); nothing when none was
    // taken. bWatched: the server said it watches (not one of an earlier
    // build, which has the control without the watch); false again once
    // given back.
    void Watch(IKorbelObject& object);
    bool bWatched() const { return m_bWatched.load(); }

    // The name this program is shown under to the others: the program's
    // name and its process number.
    static CString sHolderName();
    // The name of the program that has the control of the object; empty
    // when none has, or the object has no control.
    static CString sController(IKorbelObject* object);
    // The name of another program that has the control of the named asset's
    // driver object; empty when none has, this program has, or the server
    // cannot tell. Asked through a use of the object taken from the server
    // and given back at once, so the instrument is not contacted.
    static CString sOtherController(const CString& assetName);
    // The object's count of changed settings, once read; none when the
    // object does not count (also when it finds so only now, as an object
    // of an older asset server does). status is the driver's answer.
    static std::optional<std::uint64_t> StateCount(IKorbelObject& object, std::uint32_t& status);

    // Leaves the control and the count out of every hold and reading of this
    // process from now on (true), as the program was before they existed:
    // no hold takes a use, the control or the watch at the server, and no
    // count is read; false takes them in again. Only for measuring what they
    // cost (the sweep benchmarks over the bus): the program never leaves them
    // out.
    static void LeaveOut(bool leaveOut);
    static bool bLeftOut();

private:
    std::atomic<bool> m_bTaken{false};
    std::atomic<bool> m_bWatched{false};
};
