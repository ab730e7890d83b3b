/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, removes it
 * recursively on destruction, and writes or reads whole files in it as raw bytes.
 */
#include "testsupport/TempFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "emi-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

void TempFolder::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out << text;
    // Checking after the write catches both a file that cannot be opened and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + (m_path / name).string());
}

std::string TempFolder::ReadFile(const std::string& name) const
{
    std::ifstream in(m_path / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
