#pragma once
// CDeviceCheck: one Check Device of an automated device, as the device pane
// and the receiver setup wizard make it: each step asks the device (Ping,
// which connects through the asset server when needed; the model), and its
// answer is told apart from failures that are no fault of the instrument.
// Another program's control of the instrument (11290) and an asset server
// that ended and could not be reached anew (11280) were told by the device
// once; the check adds nothing to them and changes nothing of the device's
// stored state. A server that ended before the check is replaced by a new
// one for it, as for every other receiver call.
//
// Data: what the device calls of the check told (CToldFailures). Lives for
// one check, on the user-interface thread.

#include "devices/ToldFailures.h"

#include <exception>

class CAutoDevice;

class CDeviceCheck
{
public:
    enum class ANSWER
    {
        ANSWERED,     // the instrument answered as asked
        NOT_ANSWERED, // it did not, or the device could not be connected
        FAILED,       // the connection failed (a driver error or an exception)
        ELSEWHERE,    // another program holds it, or no asset server: told already
    };

    // A step of the check: step asks the device and returns whether it
    // answered as asked.
    template <class Step> ANSWER eAsk(Step step)
    {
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
        const bool elsewhere = m_told.bRefused() || m_told.bServerEnded();
        return answer != ANSWER::ANSWERED && elsewhere ? ANSWER::ELSEWHERE : answer;
    }
    // The first step: whether the device answers.
    ANSWER ePing(CAutoDevice& device);

private:
    CToldFailures m_told;
};
