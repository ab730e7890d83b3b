#pragma once
// CReceiverHold: the one way code uses an automated device (a receiver): a
// thread calls a device only inside a hold, which takes the device for its
// owner and gives back exactly what it took when it ends, the connection
// its calls made included.
//
// An operation's hold (a run's band, a receiver command, a request of the
// test, a form's call, Check Device, the signal path's correction send, the
// hand-back) makes its owner the device's controller (pSetControllingObject),
// waiting at most the time given for another thread's hold to end. It holds
// only when the owner is the controller afterwards on this thread and no
// other thread keeps a connection of the device (one made in a visit is let
// go at the visit's end, and the device's connect waits for it): while
// another object controls the device (an operation of another thread, or
// one of this thread that is waiting for a call) or another thread is
// connected, it holds nothing and leaves the device alone. Takes of one
// owner are counted, so a hold inside another hold of the same owner gives
// back its own take only. The outermost hold's end lets go of the
// connection its thread used, while it still holds, so that no thread keeps
// it afterwards and no hold of another thread meets it (a run's worker
// between its steps takes the receiver as the window left it): LET_GO
// (Check Device) lets a connection its calls made go altogether; KEEP (a
// command, a request or a form outside a run) leaves it open, held by no
// thread (CAutoDevice::Park), for the next hold of any thread, which takes
// it over without a connect. A connect initialises the instrument, which
// presets it (Max Hold, the correction and the marker go off) and which
// another program's control refuses: so a receiver is not set back between
// two requests of the user, and a dialog still reads a receiver another
// program uses. While a run holds the device, KEEP lets go as LET_GO does.
// A connection open before the hold is left open, held by no thread; one
// the thread held before the hold (made outside any hold, or kept for the
// band, KEEP_FOR_BAND) stays the thread's. An operation that ends with the
// receiver released says so (LetGo), which lets go of a connection no
// thread holds too. While an operation's hold holds, it also has the
// control of the device's driver object at the asset server, through a use
// of the object of its own taken with it: other programs' changes are
// refused for as long as the hold lives, whether the device was connected
// before, connects under the hold or lets its connection go. Under a run's
// hold that has the control there (a run's band, a command in its pause) it
// takes nothing at the server: the run has it, and the server watches the
// run's data calls already.
//
// A visit (GIVE_WAY) is a reading of a device that a run of this program
// holds (the main window's forms and requests while the run goes on or
// pauses): it gives way to every other use. It holds only while no
// operation of another thread controls the device and no other thread is
// connected, takes neither the control lock (a band of the run is never
// refused for it) nor anything at the server (the run has the control
// there); a connection made in it (or one no thread held that it took
// over) is the visit's, which a band's connect waits for, and the thread's
// last visit of the device lets go of it.
//
// A run's hold (AT_SERVER) keeps the control at the asset server alone, from
// the run's start to its end, through a use of the device's driver object of
// its own, as an operation's hold has it, but without the control lock:
// between the run's bands and steps, at its prompts and in its pauses, other
// programs' calls that change the instrument are refused, while this
// program's own operations (the run's bands, the main window's commands in
// a pause) take the device as usual. While it lives the device counts as
// held for a run (CAutoDevice::bHeldForRun), held at the server or not; it
// asks for the watch once, with its take (one wait for both), for the whole
// run, and at its end gives the use back without waiting for the server's
// answer (the control it gave back before, waiting). A run's hold
// that has the control at the server is told when that server ends (the
// bus's notice of its departure, IServerEnd: nothing is asked of the
// server), so that the run stops at once instead of going on without the
// control at the new server that the next call would start.
//
// Both: a server without control (in the process, or one that does not know
// it) or one whose control another program has (which then refuses the
// device's calls that change the instrument) leaves nothing held at the
// server: the use is given back at once. The control is counted per program at the server, so the
// holds of one program nest there too. A server that ended while the hold
// lived is not reached for again at its end (which would only start a new
// one).
//
// Data: the device, the owner, what was taken. Not copyable. An operation's
// hold and a visit are made and ended on one thread (the control lock is
// given back only by the thread that took it, and a connection let go only
// by the thread that made it); a run's hold on any one thread.

#include "devices/ServerControl.h"
#include "platform/String.h"

#include <functional>
#include <memory>

class CAutoDevice;
class CObject;
class IKorbelObject;
class IServerEnd;

class CReceiverHold
{
public:
    struct AtServer
    {
    };
    static constexpr AtServer AT_SERVER{};
    struct GiveWay
    {
    };
    static constexpr GiveWay GIVE_WAY{};
    // What an operation's hold lets go of at its end (see above).
    enum class CONNECTION
    {
        LET_GO,
        KEEP,
        // The run's own step ahead of its band (the sweep's cutting of its
        // bands): kept for the band that follows on the same thread.
        KEEP_FOR_BAND,
    };

    // An operation's hold for owner (see above).
    CReceiverHold(CAutoDevice& device, CObject* owner, unsigned long timeout = 0,
                  CONNECTION connection = CONNECTION::KEEP);
    // A visit (see above).
    CReceiverHold(CAutoDevice& device, GiveWay);
    // A run's hold at the asset server (see above). When it has the control
    // there, onServerEnd (when given) is called once if that server ends
    // while the hold has it: on the bus's event thread (it returns soon and
    // throws nothing), or at once when the server has ended already. Never
    // once the hold has given the control back.
    CReceiverHold(CAutoDevice& device, AtServer, std::function<void()> onServerEnd = {});
    ~CReceiverHold();
    CReceiverHold(const CReceiverHold&) = delete;
    CReceiverHold& operator=(const CReceiverHold&) = delete;

    bool bHeld() const { return m_bHeld; }
    // Another program had the control at the server when the hold was
    // taken: a run's hold then holds nothing (a later try may hold).
    bool bRefused() const { return m_bRefused; }
    // A run's hold that has the control at the asset server asks the server
    // to watch this program's data calls on the device until the control
    // ends: those that meet settings somebody else changed since their
    // set-up are then refused (AS_E_STATECHANGED, which the device tells
    // with 11291, the run's stop). Only a run asks, and the watch lasts as
    // long as this program has the control, so it covers every data call of
    // this program on the device meanwhile: outside the run's bands, in its
    // pause above all, a dialog's or a command's data call (a marker or a
    // trace read) is refused so too when the settings are not those this
    // program's own calls left. Nothing when the hold has no control at the
    // server.
    void WatchSettings();
    // The server watches this hold's data calls (WatchSettings was
    // answered), so a run needs no reading of the count of its own. False in
    // the process, with an older server (no control) and with one of an
    // earlier build (control without the watch): the run reads the count.
    bool bHeldAtServer() const;
    CAutoDevice& GetDevice() const { return m_device; }
    // Gives back what the hold took, now; nothing when it holds nothing.
    void GiveBack();
    // Lets go of the calling thread's connection of the device, whoever
    // made it, or of one no thread holds, and gives back what the hold took
    // (an operation that ends with the receiver released: a run's band, the
    // hand-back); nothing when it holds nothing.
    void LetGo();

private:
    // Takes a use of the device's driver object and the control over it;
    // keeps the use only when the control was taken.
    void TakeAtServer();

    CAutoDevice& m_device;
    CObject* m_pOwner = nullptr;
    bool m_bHeld = false;
    bool m_bRefused = false;
    bool m_bVisit = false;
    bool m_bRunHold = false;
    // An operation's hold taken while the run had the control at the server.
    bool m_bUnderRun = false;
    // A run's hold marked the device as watched for the run.
    bool m_bMarkedWatch = false;
    // The calling thread held the connection when the hold was taken (one
    // made outside a hold, or kept for the band): it stays the thread's.
    bool m_bClaimedBefore = false;
    // A connection was open when the hold was taken (the thread's, or one no
    // thread held): it is not the hold's to let go, only to leave.
    bool m_bConnectedBefore = false;
    CONNECTION m_eConnection = CONNECTION::KEEP;
    // Its asset name, its use of the driver object and the control taken
    // over it.
    CString m_sAsset;
    std::shared_ptr<IKorbelObject> m_pObject;
    CServerControl m_serverControl;
    // A run's hold's watch of its server's end, and its number.
    IServerEnd* m_pServerEnd = nullptr;
    long m_lEndWatch = 0;
};
