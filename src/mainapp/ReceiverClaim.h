#pragma once
// CReceiverClaim: the main window's hold on a receiver for one operation. The
// constructor tries to become the device's controller without waiting; the
// claim holds only when the controller returned is the owner itself. The
// destructor gives a held claim back on every way out (a receiver call that
// throws included); a claim that failed gives nothing back and leaves the
// device alone, since another party (a run) is using it.
//
// Data: the device, the owner and whether the claim holds. Not copyable.
// Used on the thread that made it (the device's control lock is given back
// only by the thread that took it).

class CAutoDevice;
class CObject;

class CReceiverClaim
{
public:
    CReceiverClaim(CAutoDevice& device, CObject* pOwner);
    ~CReceiverClaim();
    CReceiverClaim(const CReceiverClaim&) = delete;
    CReceiverClaim& operator=(const CReceiverClaim&) = delete;

    bool bHeld() const { return m_bHeld; }
    // Gives a held claim back now; nothing when it does not hold.
    void GiveBack();

private:
    CAutoDevice& m_device;
    CObject* m_pOwner;
    bool m_bHeld = false;
};
