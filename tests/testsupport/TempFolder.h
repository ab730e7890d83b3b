#pragma once
// A fresh folder under the system's temporary folder, deleted with all it
// holds when the object goes.

#include <filesystem>
#include <string>

class TempFolder
{
public:
    // std::runtime_error when the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes a file of the folder (name relative to it).
    void WriteFile(const std::string& name, const std::string& text) const;
    // The bytes of a file of the folder; empty when there is none.
    std::string ReadFile(const std::string& name) const;

private:
    std::filesystem::path m_path;
};
