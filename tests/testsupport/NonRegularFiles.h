#pragma once
// Files that are not regular files, for the tests of reads that must refuse
// them: a FIFO without a writer, a folder, a listening UNIX socket and the
// character devices null and zero (made in the folder where the system lets
// a test make device files, else the system's own /dev/null and /dev/zero).
// All but the system's devices go with the folder.
//
// A read that waits on the FIFO instead of refusing it would wait for good:
// bWaitedOnAPipe runs the reading action and, should it still run after a
// generous bound, feeds every FIFO and closes its write side, so that the
// read ends and the test fails instead of hanging.
//
// Test thread only (the feeding runs on a thread of its own).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class NonRegularFiles
{
public:
    struct Entry
    {
        const char* what;
        std::string path;
    };

    // Makes the files in folder; std::runtime_error when one cannot be made.
    explicit NonRegularFiles(const std::filesystem::path& folder);
    ~NonRegularFiles();
    NonRegularFiles(const NonRegularFiles&) = delete;
    NonRegularFiles& operator=(const NonRegularFiles&) = delete;

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The entry of that kind ("FIFO", "folder", ...: the start of its what).
    const std::string& Path(const std::string& kind) const;

    // Runs action on this thread; true when a FIFO had to be fed to end it.
    bool bWaitedOnAPipe(const std::function<void()>& action) const;

private:
    std::vector<Entry> m_entries;
    std::vector<std::string> m_fifos;
    int m_nSocket = -1;
};
