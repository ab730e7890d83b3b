#include "ordovan/BandReceiver.h"

#include "devices/EMIReceiver.h"
#include "devices/ProxyNode.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/SignalPath.h"
#include "ordovan/Band.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "support/ReceiverState.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"

namespace
{
constexpr unsigned int IDS_BAND_RECEIVER_IN_USE = 11008;
constexpr unsigned int IDS_PATH_NOT_FOUND = 11009;
constexpr unsigned int IDS_RECEIVER_NOT_FOUND = 11010;
constexpr unsigned int IDS_PATH_DEVICE_NOT_FOUND = 11018;
constexpr unsigned int IDS_SETTINGS_CHANGED = 11291;

constexpr const char* COUPLING_100KHZ =
    "Measurements made below 100KHz will have significant amplitude errors ";
constexpr const char* COUPLING_10MHZ =
    "Measurements made below 10MHz will have significant amplitude errors ";
constexpr const char* COUPLING_REST =
    "in AC coupled mode. The analyzer should be manually put into DC coupled mode "
    "prior to making measurements.\r\n\r\n"
    "Caution: To prevent damage to the input circuitry of the analyzer, please ensure that "
    "DC and transient signals are suppressed before selecting DC coupled mode.\r\n";

// The box of text id with the application's name as caption.
void ShowBox(unsigned int id, unsigned int icon)
{
    CMessageBoxRequest request;
    request.sText = sGetMessageText(id);
    IApplication* app = pGetApp();
    request.sCaption = app ? app->sGetAppName() : CString();
    request.nType = MB_OK | icon;
    request.nId = id;
    user_messages::Get().nMessageBox(request);
}
} // namespace

bool band_receiver::bPathDevicesFound(CSession& session, CSignalPath& path)
{
    const CProxyNode* missing = path.pGetLinkWithoutDevice(session.pGetResources());
    if (!missing)
        return true;
    ErrorMessage(IDS_PATH_DEVICE_NOT_FOUND, nullptr, 0, path.sGetName().c_str(),
                 missing->sGetName().c_str());
    return false;
}

CEMIReceiver* band_receiver::pClaim(CProcess& process, const CBand& band, unsigned int busyIcon,
                                    CReceiverState* savedState,
                                    std::unique_ptr<CReceiverHold>& hold)
{
    CEMIReceiver* claimed = nullptr;
    try
    {
        CSession* session = process.pGetSession();
        CSignalPath* path = session ? session->pGetPath(band.sGetPath()) : nullptr;
        if (!path)
        {
            ErrorMessage(IDS_PATH_NOT_FOUND);
            return nullptr;
        }
        if (!bPathDevicesFound(*session, *path))
            return nullptr;
        RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
        CEMIReceiver* receiver = path->pGetReceiver(session->pGetResources(), code);
        if (!receiver)
        {
            if (code == RCV_FAIL_CODE_NO_RECEIVER)
                ErrorMessage(IDS_RECEIVER_NOT_FOUND);
            return nullptr;
        }
        // A hold the process took of this receiver before (the sweep's
        // cutting of its bands) is the band's, with the connection it made.
        std::unique_ptr<CReceiverHold> taken = std::move(hold);
        if (!taken || &taken->GetDevice() != receiver)
        {
            taken.reset();
            taken = std::make_unique<CReceiverCommandHold>(*receiver, &process);
        }
        if (!taken->bHeld())
        {
            // Not ours: nothing is done to it, not even on release.
            ShowBox(IDS_BAND_RECEIVER_IN_USE, busyIcon);
            return nullptr;
        }
        // The server checks the run's data against their set-up, when it can
        // (a band held outside a run's control at the server asks itself).
        taken->WatchSettings();
        hold = std::move(taken);
        claimed = receiver;
        // The run keeps it from other programs until its end.
        CSequence::HoldForRun(*receiver);
        if (savedState)
        {
            receiver->SetState(*savedState, 0);
            receiver->SaveState();
        }
        return receiver;
    }
    catch (const std::exception&) // the band cannot be measured; the band loop reports it
    {
        GiveBack(hold, claimed);
        return nullptr;
    }
    catch (int) // a failing receiver call, reported by the receiver
    {
        GiveBack(hold, claimed);
        return nullptr;
    }
}

void band_receiver::GiveBack(std::unique_ptr<CReceiverHold>& hold, CEMIReceiver*& receiver)
{
    receiver = nullptr;
    // The band's hold closes the connection at its end.
    hold.reset();
}

band_receiver::SettingsMark band_receiver::MarkSettings(CEMIReceiver& receiver,
                                                        const CReceiverHold* hold)
{
    if (!receiver.bConnectedHere())
        receiver.SystemControl(-1, true);
    SettingsMark mark;
    // The server that watches the hold's data calls answers a data call
    // whose settings somebody else changed since the set-up itself: no
    // round trip for the count.
    if (hold && hold->bHeldAtServer())
        return mark;
    mark.own = receiver.nGetOwnChanges();
    mark.count = receiver.GetStateCount();
    return mark;
}

void band_receiver::CheckSettingsKept(CEMIReceiver& receiver, const SettingsMark& mark)
{
    if (!mark.count)
        return;
    const std::optional<std::uint64_t> count = receiver.GetStateCount();
    if (count && *count - *mark.count == receiver.nGetOwnChanges() - mark.own)
        return;
    WarningMessage(IDS_SETTINGS_CHANGED, nullptr, receiver.sGetName());
    throw CUserException();
}

void band_receiver::WarnOfInputCoupling(std::atomic<bool>& pending, const CString& model,
                                        const std::function<double()>& startFreq, double inputLow)
{
    if (!pending.load())
        return;
    IApplication* app = pGetApp();
    if (app && app->bGetCouplingMessage())
        return;
    const double start = startFreq();
    const CString family = model.Left(9);
    const char* first = nullptr;
    if (family == "ZR-Z2201R" || family == "ZR-Z2202R")
        first = start <= 100000.0 ? COUPLING_100KHZ : nullptr;
    else if (family == "ZR-Z2203R")
        first = inputLow <= 10.0 && start <= 10000000.0 ? COUPLING_10MHZ : nullptr;
    else
        first = inputLow <= 10.0 && start <= 100000.0 ? COUPLING_100KHZ : nullptr;
    if (!first || !pending.exchange(false))
        return;
    CMessageBoxRequest request;
    request.sText = CString(first) + COUPLING_REST;
    request.sCaption = "Input Coupling Mode";
    request.nType = MB_OK | MB_ICONEXCLAMATION;
    user_messages::Get().nMessageBox(request);
}
