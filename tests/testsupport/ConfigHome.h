#pragma once
// Points XDG_CONFIG_HOME at a fresh temporary folder for the object's
// lifetime, so that profile stores made meanwhile read and write there;
// the former value comes back afterwards.

#include "testsupport/TempFolder.h"

#include <optional>
#include <string>

class ConfigHome
{
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
    std::optional<std::string> m_former;
};
