#include "mainapp/ReceiverHandback.h"

#include "devices/EMIReceiver.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/ServerControl.h"
#include "devices/SignalPath.h"
#include "devices/ToldFailures.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/ReportedHandler.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "toolwell/AppAccess.h"
#include "toolwell/DeviceControl.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"

#include <QTimer>

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned int IDS_NO_PATH = 11009;           // " Signal path not found!"
constexpr unsigned int IDS_LOCAL_TRUMO_FAILED = 4913; // "Local(ZRIB) failed."
constexpr unsigned int IDS_LOCAL_GPIB_FAILED = 4914;  // "Local(GPIB) failed."
// At most this many limit lines go to the receiver, to slots 1 and up.
constexpr size_t LIMIT_SLOTS = 2;

// Whether a run of the test is working (active and not halted in a pause):
// its worker owns the instruments then. A paused worker waits outside every
// instrument call until this thread resumes it.
bool bRunWorking(const CSession* pTest)
{
    const CSequence* sequence = pTest ? pTest->pGetSequence() : nullptr;
    return sequence && sequence->bIsRunning() && !sequence->bIsPaused();
}

// The receiver of the path; code tells why there is none.
CEMIReceiver* pReceiverOf(CSession& test, CSignalPath& path, RCV_FAIL_CODE& code)
{
    code = RCV_FAIL_CODE_NO_RECEIVER;
    return path.pGetReceiver(test.pGetResources(), code);
}

// The receiver of the test's active path. Null when there is none; with
// report, the user is told why: no path (11009), or a path without a
// receiver (11010).
CEMIReceiver* pActiveReceiver(CSession* pTest, bool report)
{
    CSignalPath* path = pTest ? pTest->pGetActivePath() : nullptr;
    if (!path)
    {
        if (report)
            ErrorMessage(IDS_NO_PATH);
        return nullptr;
    }
    RCV_FAIL_CODE code;
    CEMIReceiver* receiver = pReceiverOf(*pTest, *path, code);
    if (!receiver && code == RCV_FAIL_CODE_NO_RECEIVER && report)
        ErrorMessage(mainapp_texts::IDS_NO_RECEIVER);
    return receiver;
}

void ShowPlainBox(unsigned int nId)
{
    CMessageBoxRequest request;
    request.sText = sGetMessageText(nId);
    request.nType = MB_OK;
    request.nId = nId;
    if (IApplication* app = pGetApp())
        request.sCaption = app->sGetAppName();
    user_messages::Get().nMessageBox(request);
}

void WarnOfWrongModel(CEMIReceiver& receiver)
{
    const CString model = receiver.GetModel();
    WarningMessage(mainapp_texts::IDS_WRONG_MODEL, nullptr, model.c_str());
}
} // namespace

void CReceiverHandback::OnReceiverLocalRequest(CSession* pTest, bool bRunEndedInError)
{
    m_bRunEndedInError = bRunEndedInError;
    m_bRunsHandback = true;
    OnReceiverLocal(pTest);
}

namespace
{
// Marks an operation of the hand-back under way for its scope; false when
// one was under way already.
class CBusyMark
{
public:
    explicit CBusyMark(bool& busy) : m_busy(busy), m_bMarked(!std::exchange(busy, true)) {}
    ~CBusyMark()
    {
        if (m_bMarked)
            m_busy = false;
    }
    CBusyMark(const CBusyMark&) = delete;
    CBusyMark& operator=(const CBusyMark&) = delete;
    bool bMarked() const { return m_bMarked; }

private:
    bool& m_busy;
    bool m_bMarked;
};
} // namespace

void CReceiverHandback::KeepRequest()
{
    const bool scheduled = m_bPending;
    m_bPending = true;
    m_bPendingInError = m_bRunEndedInError;
    if (scheduled && !m_bTrying)
        return;
    // The event loop runs this thread's timers only outside a receiver
    // call's wait (the wait delivers the thread's own messages alone), so the
    // first try comes once the call has ended; a later one waits a little,
    // for a call that a box inside its wait keeps going.
    QTimer::singleShot(m_bTrying ? RETRY_INTERVAL : std::chrono::milliseconds(0), &m_tries,
                       [this] { TryKeptRequest(); });
}

void CReceiverHandback::TryKeptRequest()
{
    if (!m_bPending)
        return;
    m_bPending = false;
    m_bTrying = true;
    struct EndTry
    {
        bool& trying;
        ~EndTry() { trying = false; }
    } endTry{m_bTrying};
    // Made from a timer, the request is its own handler: a failure is told
    // as the window tells a run's request (once), and goes no further.
    reported_handler::Run(nullptr,
                          [this] { OnReceiverLocalRequest(pGetSession(), m_bPendingInError); });
}

void CReceiverHandback::OnReceiverLocal(CSession* pTest)
{
    // The flags hold for exactly one run of the command, however it ends.
    struct ClearFlags
    {
        bool& inError;
        bool& runs;
        ~ClearFlags() { inError = runs = false; }
    } clear{m_bRunEndedInError, m_bRunsHandback};
    if (CBusyMark busy(m_bBusy); busy.bMarked())
        LocalSteps(pTest);
    else if (m_bTrying)
        KeepRequest(); // a kept request waits for the operation under way too
}

void CReceiverHandback::LocalSteps(CSession* pTest)
{
    if (bRunWorking(pTest))
        return;
    CEMIReceiver* receiver = pActiveReceiver(pTest, !m_bRunEndedInError);
    if (!receiver)
        return;
    // Once the receiver is this hand-back's, it is let go on every way out
    // after its hold, a failing receiver call's included, so that no
    // connection of this thread is left for a run's worker to meet.
    struct LetGo
    {
        CObject* pOwner;
        CEMIReceiver* pReceiver = nullptr;
        ~LetGo()
        {
            if (pReceiver)
                CReceiverCommandHold(*pReceiver, pOwner).LetGo();
        }
    } letGo{this};
    CString library;
    {
        // A receiver another thread holds (a run's worker still unwinding)
        // is left to it, and so is one that another operation of this thread
        // holds or a call of this thread waits for (the request came in that
        // operation's box or that call's wait: a receiver command, a sheet
        // reading the receiver): the request is made once they have ended.
        CReceiverRequestHold hold(*receiver, this);
        if (!hold.bHeld() ? receiver->bControlledHere() : receiver->bCallWaitingHere())
        {
            KeepRequest();
            return;
        }
        if (!hold.bHeld())
            return;
        // This hand-back makes a request kept before it.
        m_bPending = false;
        letGo.pReceiver = receiver;
        library = receiver->sGetLibrary();
        // A run's hand-back leaves a receiver that another program uses
        // alone without a word: connecting would be refused (and say so once
        // more after the run's own refusal), and its front panel is not this
        // program's to give.
        if (receiver->GetModel() == SIMULATOR_MODEL ||
            (m_bRunsHandback && !CServerControl::sOtherController(receiver->sGetName()).IsEmpty()))
            return;
        if (!receiver->bVerifyHardwareModel())
        {
            if (!m_bRunEndedInError)
                WarnOfWrongModel(*receiver);
            return;
        }
    }
    SendLimitsAndCorrections(pTest);
    const int address = std::atoi(receiver->GetAddress().c_str());
    if (library == TRUMO_LIBRARY)
    {
        if (!SetDeviceLocal(address, DEVICE_LIBRARY_TRUMO))
            ErrorMessage(IDS_LOCAL_TRUMO_FAILED);
    }
    else if (library == GPIB_LIBRARY)
    {
        if (!SetDeviceLocal(address, DEVICE_LIBRARY_GPIB))
            ErrorMessage(IDS_LOCAL_GPIB_FAILED);
    }
}

void CReceiverHandback::SendLimitsAndCorrections(CSession* pTest)
{
    // Called by Local too (which is under way then).
    if (bRunWorking(pTest))
        return;
    CSignalPath* path = pTest ? pTest->pGetActivePath() : nullptr;
    if (!path)
        return;
    // The correction and the limit lines tell their own failures and go on;
    // one that another program's control refused, or that met no asset
    // server, would only be told again by every call after it: it ends the
    // operation (told).
    const CToldFailures told;
    const auto endIfTold = [&told]
    {
        if (told.bRefused() || told.bServerEnded())
            throw CUserException();
    };
    pTest->SendAmpCorrection(path, NOFREQ, NOFREQ);
    endIfTold();

    std::vector<CString> names;
    pTest->GetLimitLineNames(names);
    for (size_t i = 0; i < names.size() && i < LIMIT_SLOTS; ++i)
    {
        // A name that is no limit line keeps its slot free.
        if (CLimitLine* line = pTest->pGetLimitLine(names[i]))
            pTest->SendLimitLine(line, static_cast<UINT>(i + 1));
        endIfTold();
    }

    RCV_FAIL_CODE code;
    CEMIReceiver* receiver = pReceiverOf(*pTest, *path, code);
    if (!receiver)
    {
        if (code == RCV_FAIL_CODE_NO_RECEIVER)
            ShowPlainBox(mainapp_texts::IDS_NO_RECEIVER);
        return;
    }
    CReceiverRequestHold hold(*receiver, this);
    if (!hold.bHeld())
        return;
    receiver->SetMarker(1);
    receiver->SetCorrection(1);
    receiver->SetContinuousSweep(1);
}

void CReceiverHandback::OnReceiverRemote(CSession* pTest)
{
    if (CBusyMark busy(m_bBusy); busy.bMarked())
        RemoteSteps(pTest);
}

void CReceiverHandback::RemoteSteps(CSession* pTest)
{
    if (bRunWorking(pTest))
        return;
    CEMIReceiver* receiver = pActiveReceiver(pTest, true);
    if (!receiver)
        return;
    {
        // A failure the model check throws leaves the connection, as a
        // request's does; once done, Remote lets go of it.
        CReceiverRequestHold hold(*receiver, this);
        if (!hold.bHeld())
            return;
        if (receiver->GetModel() != SIMULATOR_MODEL)
        {
            if (!receiver->bVerifyHardwareModel())
                WarnOfWrongModel(*receiver);
            else
            {
                CWaitCursor wait;
                try
                {
                    // Contacting the receiver puts it under bus control.
                    receiver->Ping();
                    receiver->SetCorrection(0);
                }
                catch (int) // a failing receiver call, already reported by the receiver
                {
                }
                catch (const std::exception&) // an unconnectable receiver, already reported
                {
                }
            }
        }
        hold.LetGo();
    }
}
