/*
 * Saves any former XDG_CONFIG_HOME, points it at the object's temporary folder, and afterwards
 * restores it or unsets it.
 */
#include "testsupport/ConfigHome.h"

#include <cstdlib>

ConfigHome::ConfigHome()
{
    if (const char* former = std::getenv("XDG_CONFIG_HOME"))
        m_former = former;
    ::setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
}

ConfigHome::~ConfigHome()
{
    if (m_former)
        ::setenv("XDG_CONFIG_HOME", m_former->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
