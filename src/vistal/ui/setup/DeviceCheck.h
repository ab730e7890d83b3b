#pragma once
// CDeviceCheck: one Check Device of an automated device, as the device pane
// and the receiver setup wizard make it: each step asks the device (Ping,
// which connects through the asset server when needed; the model) while it
// holds the device (a command's hold, devices/ReceiverHold.h, which also
// keeps other programs' changes out at the asset server and closes the
// connection at the step's end, so a check between a run's steps leaves
// the run its receiver), and its answer is told apart from failures that
// are no fault of the instrument. A device another operation of this
// program holds (a run's band) is not asked: the step says that the
// receiver is in use (11008) and changes nothing.
// Another program's control of the instrument (11290) and an asset server
// that ended and could not be reached anew (11280) were told by the device
// once; the check adds nothing to them and changes nothing of the device's
// stored state. A server that ended before the check is replaced by a new
// one for it, as for every other receiver call.
//
// Data: the device and the owner of the steps' holds; what the device
// calls told (CToldFailures) is noted per step and per try of it. Lives for
// one check, on the user-interface thread.

#include "devices/AutoDevice.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/ToldFailures.h"
#include "platform/RuntimeClass.h"

#include <exception>

class CDeviceCheck
{
public:
    enum class ANSWER
    {
        ANSWERED,     // the instrument answered as asked
        NOT_ANSWERED, // it did not, or the device could not be connected
        FAILED,       // the connection failed (a driver error or an exception)
        ELSEWHERE,    // another program or operation holds it, or no asset server: told already
    };

    explicit CDeviceCheck(CAutoDevice& device) : m_device(device) {}

    // A step of the check: step asks the device and returns whether it
    // answered as asked. A server's end the device hears of only while the
    // step holds it keeps the connection to the step's calls (an operation
    // that held the device when its server went is not moved to a new one):
    // the step is asked once more under a hold of its own, which reaches a
    // new server; what that try tells is its own.
    template <class Step> ANSWER eAsk(Step step)
    {
        bool serverLost = false;
        const ANSWER answer = eAskHeld(step, serverLost);
        if (answer != ANSWER::ELSEWHERE || !serverLost)
            return answer;
        return eAskHeld(step, serverLost);
    }
    // The first step: whether the device answers.
    ANSWER ePing();

private:
    // The step, once, while the check holds the device; serverLost: the
    // step met the end of the asset server of its connection.
    template <class Step> ANSWER eAskHeld(Step step, bool& serverLost)
    {
        serverLost = false;
        const CToldFailures told;
        CReceiverCommandHold hold(m_device, &m_owner);
        if (!hold.bHeld())
            return eHeldHere();
        ANSWER answer = ANSWER::NOT_ANSWERED;
        try
        {
            if (step())
                answer = ANSWER::ANSWERED;
        }
        catch (const std::exception&) // a connection that failed; told by the device if it could
        {
            answer = ANSWER::FAILED;
        }
        catch (int) // a driver error the device has reported
        {
            answer = ANSWER::FAILED;
        }
        serverLost = told.bServerEnded() && m_device.bServerLostHere();
        hold.GiveBack();
        const bool elsewhere = told.bRefused() || told.bServerEnded();
        return answer != ANSWER::ANSWERED && elsewhere ? ANSWER::ELSEWHERE : answer;
    }
    // Tells that another operation of this program holds the device.
    static ANSWER eHeldHere();

    CAutoDevice& m_device;
    CObject m_owner;
};
