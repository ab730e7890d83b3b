#pragma once
// CFormReceiverCall: one call of a form to a receiver (the sweep and measure
// sheets and their pages, the receiver settings panel, the composite sweep
// band view, the run window's Continue): a read of its capabilities or
// ranges, a validation of the form's state, a setting sent. The receiver is
// held for the call (CReceiverHold, for the forms as one owner, so a form's
// call inside another holds on), and another program's changes are refused
// at the asset server meanwhile.
//
// Outside a run the connection the call used stays, held by no thread, for
// the form's next call (or any other hold): the receiver is not initialised
// anew between two calls.
//
// While a run of the program's test is active (working or paused), the run
// holds the receiver at the server from its start to its end, and its
// worker takes it band by band: the call is then a visit (the hold that
// gives way, CReceiverHold::GIVE_WAY), which keeps no band from the
// receiver, leaves no connection of this thread behind and never uses the
// worker's. A receiver whose connection another thread holds, or which
// another operation of this program holds, is no receiver for the call: the
// form takes its fallback, as for a path without one.
//
// Data: the hold and the receiver to call. Made, used and ended on the
// user-interface thread, scoped.

#include "devices/ReceiverHold.h"

#include <optional>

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
    std::optional<CReceiverHold> m_hold;
    CEMIReceiver* m_pReceiver = nullptr;
};
