#pragma once
// Makes a folder the process's current directory for the object's lifetime;
// the former one comes back afterwards. For code that works on relative
// paths and for programs started from the test, which inherit it.

#include <filesystem>

class CurrentFolder
{
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : m_former(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_former); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_former;
};
