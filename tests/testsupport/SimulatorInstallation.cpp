/*
 * Copies the simulator plug-in as built into the object's temporary folder under its installed
 * file name, and writes, replaces or removes the INI file beside it that the loaded copy reads.
 */
#include "testsupport/SimulatorInstallation.h"

#include "drivers/SimulatorConfig.h"
#include "korbelhost/SimulatorDriver.h"

SimulatorInstallation::SimulatorInstallation(const std::string& iniText)
{
    // With default options, copy_file throws std::filesystem_error instead of overwriting an
    // existing file.
    std::filesystem::copy_file(BuiltPluginPath(), Folder() / simulator_driver::FILE_NAME);
    WriteIni(iniText);
}

std::string SimulatorInstallation::BuiltPluginPath()
{
    return ZR_SIMULATOR_PATH;
}

std::string SimulatorInstallation::PluginPath() const
{
    return (Folder() / simulator_driver::FILE_NAME).string();
}

void SimulatorInstallation::WriteIni(const std::string& iniText) const
{
    m_folder.WriteFile(CSimulatorConfig::FILE_NAME, iniText);
}

void SimulatorInstallation::RemoveIni() const
{
    // Removing an absent file returns false without throwing, so repeated calls are harmless.
    std::filesystem::remove(Folder() / CSimulatorConfig::FILE_NAME);
}
