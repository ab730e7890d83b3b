// A second program on the receiver, for the bus tests: in a process of its
// own it commands the receiver devices named on its command line, one after
// the other, through the asset server on the bus, as the main program's
// commands do (each one a hold of the receiver, its calls, and the hold
// given back): "dialog" reads the receiver's settings and sets them again,
// "measure" measures a signal with them, "preset" presets the receiver. For
// each it prints one line: the command, "done" or "refused", and the texts
// of the boxes it showed, each after a tab.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/ReceiverRequestHold.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "lexicon/Lexicon.h"
#include "persist/Exception.h"
#include "testsupport/RecordingUserMessages.h"
#include "units/NoValueMarks.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Command = std::function<void(CEMIReceiver&)>;

const std::vector<std::pair<std::string, Command>>& Commands()
{
    static const std::vector<std::pair<std::string, Command>> commands = {
        {"dialog",
         [](CEMIReceiver& receiver)
         {
             __MIDL_IEMIReceiver_0004 state;
             receiver.GetState(&state);
             receiver.SetState(&state, 0);
         }},
        {"measure",
         [](CEMIReceiver& receiver)
         {
             __MIDL_IEMIReceiver_0004 state;
             receiver.GetState(&state);
             __MIDL_IEMIReceiver_0001 signal{48e6, NOVAL, NOVAL, NOVAL, NOFREQ, 0, 0};
             if (!receiver.MeasureSignal(&signal, &state, nullptr, nullptr))
                 throw 1;
         }},
        {"preset",
         [](CEMIReceiver& receiver)
         {
             if (!receiver.Preset())
                 throw 1;
         }},
    };
    return commands;
}

// Runs the command under one hold of the receiver, a request's as a dialog
// takes it; true when it went through.
bool bRun(CEMIReceiver& receiver, const Command& command)
{
    const CReceiverRequestHold hold(receiver, &receiver);
    if (!hold.bHeld())
        return false;
    bool done = false;
    try
    {
        command(receiver);
        done = true;
    }
    catch (int) // a failing receiver call, reported by the receiver
    {
    }
    catch (const CUserException&) // an unconnectable receiver, reported
    {
    }
    return done;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !LexSetLanguage("ENU"))
        return 2;
    std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
    if (!server)
    {
        std::printf("no server\n");
        return 1;
    }
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    CRecordingUserMessages messages;
    for (int device = 1; device < argc; ++device)
    {
        CEMIReceiver receiver;
        receiver.SetName(argv[device]);
        for (const auto& [name, command] : Commands())
        {
            const size_t before = messages.GetTexts().size();
            std::string line = name + (bRun(receiver, command) ? " done" : " refused");
            const std::vector<CString> texts = messages.GetTexts();
            for (size_t i = before; i < texts.size(); ++i)
                line += "\t" + texts[i].str();
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
        receiver.Release();
    }
    CAssetServerConnection::SetServerSource({});
    return 0;
}
