/*
 * Swaps XDG_STATE_HOME and the current folder for the object's temporary folders; the destructor
 * restores both.
 */
#include "testsupport/StateHome.h"

#include <cstdlib>

StateHome::StateHome() : m_formerFolder(std::filesystem::current_path())
{
    if (const char* former = std::getenv("XDG_STATE_HOME"))
        m_former = former;
    ::setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    std::filesystem::current_path(m_current.Path());
}

StateHome::~StateHome()
{
    std::error_code error;
    // The error code keeps a failed change from throwing in the destructor.
    std::filesystem::current_path(m_formerFolder, error);
    if (m_former)
        ::setenv("XDG_STATE_HOME", m_former->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}
