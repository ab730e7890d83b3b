/*
 * Builds a private installation of the server program in a temporary folder, with the simulator
 * driver and its ini under drivers. It then starts that copy and waits for it to take the bus
 * name.
 */
#include "testsupport/KorbelHostCopy.h"

#include "korbelhost/bus/KorbelHostBus.h"
#include "platform/bus/BusDaemon.h"
#include "testsupport/SimulatorInstallation.h"

#include <chrono>
#include <filesystem>
#include <fstream>

KorbelHostCopy::KorbelHostCopy(const std::string& builtProgram, const std::string& iniText)
{
    namespace fs = std::filesystem;
    const fs::path drivers = m_folder.Path() / "drivers";
    fs::create_directories(drivers);
    m_sProgram = (m_folder.Path() / "KorbelHost").string();
    fs::copy_file(builtProgram, m_sProgram);
    fs::copy_file(SimulatorInstallation::BuiltPluginPath(), drivers / "ZR-Simulator.so");
    std::ofstream(drivers / "ZR-Simulator.ini") << iniText;
}

bool KorbelHostCopy::bStart(sdbus::IConnection& bus,
                            const std::map<std::string, std::string>& environment)
{
    m_process = std::make_unique<ChildProcess>(m_sProgram, std::vector<std::string>(), environment);
    CBusDaemon daemon(bus);
    // Success means the bus daemon reports this child as the name's owner within 60 seconds, not
    // just that some server holds the name.
    const auto pid = static_cast<std::uint32_t>(m_process->Pid());
    return bEventually([&] { return daemon.ProcessIdOf(korbelhost_bus::SERVICE_NAME) == pid; },
                       std::chrono::seconds(60));
}
