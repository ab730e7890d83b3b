#pragma once
// A driver folder of its own for a test: the simulated receiver's plug-in
// (as built, ZR_SIMULATOR_PATH) copied into a temporary folder under its
// installed file name, with its INI file written beside it. Loading the copy
// by absolute path reads that INI file. Deleted with the object; the test
// releases every driver object made from it first.

#include "testsupport/TempFolder.h"

#include <string>

class SimulatorInstallation
{
public:
    // An INI text with no delay and no emitters.
    static constexpr const char* QUICK_INI = "[Simulator]\nTime Scale=0\n";

    explicit SimulatorInstallation(const std::string& iniText = QUICK_INI);

    // The plug-in as built.
    static std::string BuiltPluginPath();
    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    // The absolute path of the copied plug-in.
    std::string PluginPath() const;
    // Replaces the INI file (read by the next driver object made).
    void WriteIni(const std::string& iniText) const;
    void RemoveIni() const;

private:
    TempFolder m_folder;
};
