#pragma once
// A copy of the asset server program for a test that needs its own driver
// settings: the program (as built) copied into a temporary folder with the
// simulated receiver and the given INI text in "drivers" beside it, started
// as a process of its own on the test's session bus. It takes the server's
// bus name at once, so clients reach it instead of an activated server;
// bStart waits, bounded, until it owns the name. It ends by itself once no
// client holds it; one still running when the object goes is killed.

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class KorbelHostCopy
{
public:
    KorbelHostCopy(const std::string& builtProgram, const std::string& iniText);

    // Starts the copy (with the environment variables given besides the
    // test's own) and waits up to a minute for it to own the name.
    bool bStart(sdbus::IConnection& bus,
                const std::map<std::string, std::string>& environment = {});
    ChildProcess& Process() { return *m_process; }

private:
    TempFolder m_folder;
    std::string m_sProgram;
    std::unique_ptr<ChildProcess> m_process;
};
