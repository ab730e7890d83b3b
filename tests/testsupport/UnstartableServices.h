#pragma once
// A session bus that can start no service program any more, as with an
// installation that lost its libraries: the programs it starts from now on
// find an empty C library first on their library path and end before their
// main, so every activation fails. Undo, or the object's end, lets the bus
// start them again.

#include "platform/bus/BusDaemon.h"
#include "testsupport/TempFolder.h"

class UnstartableServices
{
public:
    explicit UnstartableServices(CBusDaemon& daemon) : m_daemon(daemon)
    {
        m_folder.WriteFile("libc.so.6", "");
        m_bSet =
            m_daemon.bSetActivationEnvironment({{"LD_LIBRARY_PATH", m_folder.Path().string()}});
    }
    ~UnstartableServices() { Undo(); }
    UnstartableServices(const UnstartableServices&) = delete;
    UnstartableServices& operator=(const UnstartableServices&) = delete;

    // Whether the bus took the broken environment.
    bool bSet() const { return m_bSet; }
    void Undo()
    {
        if (m_bSet)
            m_daemon.bSetActivationEnvironment({{"LD_LIBRARY_PATH", ""}});
        m_bSet = false;
    }

private:
    CBusDaemon& m_daemon;
    TempFolder m_folder;
    bool m_bSet = false;
};
