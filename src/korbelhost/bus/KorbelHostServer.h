#pragma once
// CKorbelHostServer: the asset server program's run. It connects to the
// session bus, makes the one asset server object (ZRAssetServer over the
// driver folder given), exports it with the client references
// (com.vosbeck.Lifetime1) at /KorbelHost, takes the name
// com.vosbeck.KorbelHost before the bus's event loop starts on a thread of
// its own, and serves.
//
// It ends when the lifetime's monitor finds it idle - no client reference
// for one idle step, counted from when it took its name or from the last
// release or departure of a client - or when the bus goes away: the name is
// released (a new call then starts a new server), calls still reaching this
// one are refused as ending for CLOSING_GRACE, then the loop stops and the
// pooled driver objects go. Run returns the exit code: 0, or 1 when there is
// no bus or the name is taken.
//
// The command line: the first "-" or "/" whose whole rest of the line is
// "UnregServer" or "RegServer" (compared without regard to case) decides;
// the program then removes or writes its activation file and ends with the
// result, without serving. A switch followed by further words is none.
//
// Threads: Run on the program's main thread.

#include "platform/String.h"
#include "platform/bus/BusRegistration.h"

#include <chrono>
#include <string>

class CKorbelHostServer
{
public:
    static constexpr std::chrono::milliseconds IDLE_STEP{1000};
    static constexpr std::chrono::milliseconds CLOSING_GRACE{500};

    // The switch of the command line: its arguments joined by blanks.
    static bus_registration::Switch ScanCommandLine(const std::string& commandLine);
    // The command line of the program's arguments (without its name).
    static std::string CommandLineOf(int argc, const char* const* argv);
    // The driver folder of the installed program: "drivers" beside it.
    static CString InstalledDriverFolder();

    int Run(const CString& driverFolder);
};
