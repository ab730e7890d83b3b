#pragma once
// CReceiverAction: one action of the user on a form which talks to the
// receiver: one that leaves or stores it (Run, Done, Cancel, Escape, the close
// box, a pane left). The form can be left whatever the receiver or its asset
// server does: a receiver call made through the action that fails ends only
// that call, and from then on the form makes no receiver call in the action and
// takes its values as typed, as for a signal path without a receiver. The user
// hears of the failure once: through the receiver layer's own report of the
// failed call when it made one (which names the cause), else with 3522 "The
// receiver is not online ...". Whether the form then closes is the form's
// choice: Done and the like close, Run stays open.
//
// While it lives it is a layer of the user messages of its own thread
// (CThreadUserMessages), counting the boxes that thread shows and passing
// every box on, so that it can tell whether a failed call has been
// reported. No other thread reaches it: a run's worker that shows a box or
// its wait cursor while the action ends goes on to the implementation
// beneath.
//
// Data: the action running before it on its thread (actions nest, the
// innermost counts), the form (the owner of its box), the boxes counted,
// whether a receiver call failed and whether one is being made. Made and
// ended on one thread (the user-interface thread), scoped.

#include "persist/Exception.h"
#include "platform/FlagScope.h"
#include "toolwell/ThreadUserMessages.h"

class CEMIReceiver;
class QWidget;

class CReceiverAction : private CThreadUserMessages
{
public:
    explicit CReceiverAction(QWidget* pForm);
    ~CReceiverAction() override;
    CReceiverAction(const CReceiverAction&) = delete;
    CReceiverAction& operator=(const CReceiverAction&) = delete;

    // Makes a receiver call: call returns whether the receiver answered. A
    // receiver that cannot be connected (CUserException) or a driver error
    // the receiver layer has reported (an int) is a call that did not
    // answer. False, without calling, once a call of the action has failed.
    template <class Call> bool bCall(Call call)
    {
        if (m_bFailed)
            return false;
        const CFlagScope inCall(m_bInCall);
        const int boxesBefore = m_nBoxes;
        bool answered = false;
        try
        {
            answered = call();
        }
        catch (const CUserException&)
        {
            // Not connectable; the receiver layer said so (or had nothing to say).
        }
        catch (int)
        {
            // A driver error the receiver layer has reported.
        }
        if (!answered)
            Failed(boxesBefore);
        return answered;
    }
    // Asks the receiver the range of its input of that name, as a form does
    // before it checks a range it stores: first its capabilities, a reported
    // call whose failure the receiver layer tells with the driver's status
    // (a server gone is named so), then the range itself. Whether both
    // answered (false at once after a failure of the action).
    bool bAskInputRange(CEMIReceiver& receiver, const CString& input);
    // Whether a receiver call of the action has failed.
    bool bFailed() const { return m_bFailed; }
    // Whether a box the calling thread shows now tells of a receiver call of
    // its running action (the receiver layer's report of its failure, or the
    // action's own): the failure of a receiver that could not be updated,
    // not a refused value.
    static bool bTellingReceiverCall();

private:
    // Marks the action failed and tells the user unless the call did.
    void Failed(int nBoxesBefore);

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;

    CReceiverAction* m_pOuter;
    QWidget* m_pForm;
    int m_nBoxes = 0;
    bool m_bFailed = false;
    bool m_bInCall = false;
};
