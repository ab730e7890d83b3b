#pragma once
// Points XDG_STATE_HOME at a fresh temporary folder and makes another fresh
// folder the current one for the object's lifetime, so that a service that
// keeps state shows where it writes; the former value and folder come back
// afterwards.

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <optional>
#include <string>

class StateHome
{
public:
    StateHome();
    ~StateHome();
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

    const std::filesystem::path& Path() const { return m_state.Path(); }
    const std::filesystem::path& CurrentFolder() const { return m_current.Path(); }

private:
    TempFolder m_state;
    TempFolder m_current;
    std::optional<std::string> m_former;
    std::filesystem::path m_formerFolder;
};
