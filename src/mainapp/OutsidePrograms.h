#pragma once
// COutsidePrograms: the programs outside this system that the main window
// starts, the command logger "Logger" and the quick tour "3107Tour", the
// start of such a program, and the program's help file "Help.html" (an HTML
// guide, opened with the desktop's viewer), which lies in the same folder. A program is started
// only from the program folder (GetAppPath, or the folder set for this object), never from the
// current directory: by absolute path, without a shell, in a session of its own, with standard
// input, output and error on /dev/null and no other descriptor of ours. Nothing of the started
// program is kept; a thread of its own collects its end.
//
// The logger is reached on the user's session bus by its well-known name.
// When the name has no owner the logger is started and the name awaited (up
// to LOGGER_WAIT, while the user-interface thread's messages keep flowing);
// then the logger is told to attach to this program's unique bus name on a
// connection this object keeps, so the logger sees the program for as long
// as it lives. While this object lives it also answers bIsLoggerEnabled
// (toolwell) by asking the logger.
//
// Data: the program folder (empty: GetAppPath) and the bus connection
// (opened at the first logger command). User-interface thread only.

#include "platform/String.h"

#include <chrono>
#include <memory>

namespace sdbus
{
class IConnection;
}

class COutsidePrograms
{
public:
    static constexpr const char* LOGGER = "Logger";
    static constexpr const char* TOUR = "3107Tour";
    static constexpr const char* HELP = "Help.html";
    static constexpr std::chrono::seconds LOGGER_WAIT{10};

    COutsidePrograms();
    ~COutsidePrograms();
    COutsidePrograms(const COutsidePrograms&) = delete;
    COutsidePrograms& operator=(const COutsidePrograms&) = delete;

    // Starts <programFolder>/<name> with no arguments, detached, as stated
    // above. programFolder must be absolute (an empty or relative folder
    // starts nothing). True when the program was started.
    static bool bStart(const CString& programFolder, const char* name);

    // The folder the programs are started from; empty restores GetAppPath.
    void SetProgramFolder(const CString& folder) { m_sProgramFolder = folder; }
    CString sGetProgramFolder() const;

    // The logger runs (started here when its name had no owner) and has been
    // told to attach. False when it could not be started or the bus could not
    // be reached; a started logger that does not take its name in time is
    // not attached, and that is no failure.
    bool bOpenLogger();
    // Starts the quick tour; false when it could not be started.
    bool bStartTour();
    // The help file's path in the program folder; empty when that folder is
    // not an absolute one (never a file of the current directory).
    CString sGetHelpFile() const;

private:
    // Waits for the logger's name, delivering messages; true once it has an
    // owner.
    bool bAwaitLogger();

    CString m_sProgramFolder;
    std::unique_ptr<sdbus::IConnection> m_pConnection;
};
