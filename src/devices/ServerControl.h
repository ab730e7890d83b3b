#pragma once
// CServerControl: a hold's share in the control a driver object keeps at the
// asset server (IKorbelControl), for the programs that share the object
// (devices/ReceiverHold.h tells which holds take it). While a hold has it,
// another program's calls that change the instrument are refused there. It
// is taken through a use of the asset's driver object of its own, so that
// it lasts as long as the hold, whether the device connects, lets go or
// connects anew meanwhile; the use is kept only while the control is. A
// server without control (in the process, or one that does not know it) or
// one whose control another program has leaves nothing taken. The control
// is counted per program at the server, so the holds of one program nest
// there too.
//
// Also the device's reading of its driver object's count of changed
// settings (IStateCount).
//
// Data: the asset's name, the use of its driver object, whether the control
// and the watch were taken. Threads: Take, Watch and GiveBack on the thread
// of the hold; bTaken, bWatched and the static functions from any thread.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class IKorbelObject;

class CServerControl
{
public:
    CServerControl() = default;
    CServerControl(const CServerControl&) = delete;
    CServerControl& operator=(const CServerControl&) = delete;

    // Takes the control of the named asset's driver object (see above);
    // with watched also the watch, in one wait for the server (a run's hold
    // asks for both): the take is sent without waiting, and the watch's
    // answer tells whether it was made; only when the server does not watch
    // is it asked who has the control. False when another program has it
    // (the device's calls that change the instrument are then refused);
    // true otherwise, also when the server has no control or none could be
    // reached. Nothing when taken already.
    bool bTake(const CString& asset, bool watched);
    bool bTaken() const { return m_bTaken.load(); }
    // The driver object of the use kept (null when nothing is taken).
    IKorbelObject* pGetObject() const { return m_pObject.get(); }
    // Has the server watch this program's data calls while the control
    // lasts (IKorbelControl::WatchSettings); nothing when none was taken.
    // bWatched: the server said it watches (not one of an earlier build,
    // which has the control without the watch); false again once given
    // back.
    void Watch();
    bool bWatched() const { return m_bWatched.load(); }
    // Gives back the control and the use; nothing when nothing was taken.
    // A server that ended holds no use any more and is not reached for
    // again (which would only start a new one). With soon, the use goes
    // without waiting for the server's answer (a run's end: the server
    // gives it back before this program's next call); the control is given
    // back waiting.
    void GiveBack(bool soon);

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

private:
    // The control over the object taken, with the watch when watched; false
    // when another program has it.
    bool bTakeControl(IKorbelObject& object, bool watched);

    CString m_sAsset;
    std::shared_ptr<IKorbelObject> m_pObject;
    std::atomic<bool> m_bTaken{false};
    std::atomic<bool> m_bWatched{false};
};
