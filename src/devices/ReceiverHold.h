#pragma once
// CReceiverHold: who may use an automated device (a receiver). This is where
// the rule is stated; the other files point here.
//
// The device's connection to its instrument's driver is an object
// (CDeviceConnection: the driver object, its event sink, the use of it at
// the asset server and whether it initialised the instrument), and exactly
// one party owns it at a time: a hold, or the device while no hold holds it.
// A thread calls the instrument only inside a hold, over the connection its
// hold owns: the first call connects when there is none. A call outside any
// hold is refused (std::logic_error) and connects nothing.
//
// A thread's holds of one device nest: the outermost takes the connection
// the device keeps, and at its end puts it back, held by no one, for the
// next hold of any thread, or closes it; an inner hold uses the outermost's.
// At most one thread's holds have the device's connection at a time.
// What a hold's end does, and whom it gives way to, is its kind, each a
// type:
//  - CReceiverRequestHold (a request of the test, a form's call, the signal
//    path's correction, the hand-back's steps) puts the connection back
//    while no run holds the device, so that a receiver is not initialised
//    anew between two requests of the user; while a run holds it, it closes
//    it.
//  - CReceiverCommandHold (a receiver command, Check Device, a run's band)
//    closes the connection.
//  - CReceiverVisit (the main window reading a receiver while a run of this
//    program is active) is a hold that gives way: it holds only while no
//    operation of another thread holds the device, takes nothing else, and
//    closes the connection; an operation of another thread that needs the
//    connection meanwhile waits for its end.
//  - CReceiverRunHold (a run, from its start to its end) takes no
//    connection: it keeps the control at the asset server (below) and marks
//    the device as held for the run. A run's start closes the connection no
//    hold holds (IRunDevices::Release).
// A request's and a command's hold are an operation's: the hold makes its
// owner the device's controller (pSetControllingObject, which another
// owner's operation refuses, on any thread), and has the control at the
// asset server (CServerControl) for as long as it lives, so that other
// programs' changes of the instrument are refused meanwhile; under a run's
// hold that has that control the operation takes nothing there again.
// A connection whose Initialize another program's control refused (told
// 11290 once) is kept for reads of identity and fixed values and is
// initialised by the first hold that has the control, before any other
// call. A connection whose asset server ended while a hold held it keeps
// failing that hold's calls; a later hold's first call replaces it.
//
// Data: the device, the owner (an operation's), the hold made before it on
// its thread, the outermost hold of the device on the thread, the
// connection (the outermost's), the control at the server. Not copyable;
// made and ended on one thread, innermost first.

#include "devices/DeviceConnection.h"
#include "devices/ServerControl.h"

#include <memory>

class CAutoDevice;
class CObject;

class CReceiverHold
{
public:
    virtual ~CReceiverHold();
    CReceiverHold(const CReceiverHold&) = delete;
    CReceiverHold& operator=(const CReceiverHold&) = delete;

    bool bHeld() const { return m_bHeld; }
    CAutoDevice& GetDevice() const { return m_device; }
    // Another program had the control at the asset server when the hold was
    // taken: its calls that change the instrument are refused.
    bool bRefused() const { return m_bRefused; }
    // Asks the asset server to watch this hold's data calls (a run's band
    // when no run's hold has the control there): see CReceiverRunHold.
    void WatchSettings();
    // The server watches the data calls of the hold, or of the run it is
    // taken under, so a run needs no reading of the count of its own.
    bool bHeldAtServer() const;
    // Ends the hold now; nothing when it holds nothing.
    void GiveBack();
    // Closes the connection the hold uses (or the one the device keeps,
    // taken for it) and ends the hold: an operation that ends with the
    // receiver released.
    void LetGo();

protected:
    // What an operation's hold does with the connection at its end.
    enum class END
    {
        PUT_BACK, // unless a run holds the device
        CLOSE,
    };
    // An operation's hold for owner.
    CReceiverHold(CAutoDevice& device, CObject* owner, END end);
    // A visit.
    explicit CReceiverHold(CAutoDevice& device);

private:
    // The device finds a thread's hold and its connection.
    friend class CAutoDevice;

    // The outermost hold of the device that holds it on the calling thread.
    static CReceiverHold* pHoldingHere(const CAutoDevice& device);
    // Joins the calling thread's holds; the hold made before it of the same
    // device, when one holds it. Leave: the hold leaves them.
    CReceiverHold* pEnclose();
    void Leave();
    bool bOutermost() const { return m_pOutermost == this; }

    CAutoDevice& m_device;
    CObject* const m_pOwner = nullptr; // null in a visit
    const END m_eEnd = END::CLOSE;
    bool m_bHeld = false;
    bool m_bRefused = false;
    // The run had the control at the server when the hold was taken.
    bool m_bUnderRun = false;
    CReceiverHold* m_pEnclosing = nullptr;
    CReceiverHold* m_pOutermost = nullptr;
    // The outermost's: the connection, and whether the last one was let go
    // for its server's end (the next connect that fails tells that end).
    std::unique_ptr<CDeviceConnection> m_pConnection;
    bool m_bReplacing = false;
    CServerControl m_serverControl;
};
