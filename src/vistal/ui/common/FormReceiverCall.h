#pragma once
// CFormReceiverCall: one call of a form to a receiver (the sweep and measure
// sheets and their pages, the receiver settings panel, the composite sweep
// band view, the run window's Continue): a read of its capabilities or
// ranges, a validation of the form's state, a setting sent. The receiver is
// held for the call, for the forms as one owner, so a form's call inside
// another holds on: a request's hold outside a run, a visit while a run of
// the program's test is active (working or paused), which keeps no band
// from the receiver (devices/ReceiverHold.h). A receiver that another
// operation holds is no receiver for the call: the form takes its
// fallback, as for a path without one.
//
// Data: the hold and the receiver to call. Made, used and ended on the
// user-interface thread, scoped.

#include "devices/ReceiverHold.h"

#include <memory>

class CEMIReceiver;

class CFormReceiverCall
{
public:
    explicit CFormReceiverCall(CEMIReceiver* receiver);
    CFormReceiverCall(const CFormReceiverCall&) = delete;
    CFormReceiverCall& operator=(const CFormReceiverCall&) = delete;

    // The receiver to call, or null (see above).
    CEMIReceiver* pGet() const { return m_pReceiver; }

private:
    std::unique_ptr<CReceiverHold> m_hold;
    CEMIReceiver* m_pReceiver = nullptr;
};
