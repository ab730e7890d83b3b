#pragma once
// CRecentFileList: the test files the user opened or saved last, newest
// first, at most the size given at construction. The list lives in the
// application's profile, section "Recent File List", one value a place
// ("File1" is the newest); Read takes it from there, and every change is
// written back at once, so a list survives a program that does not end in
// its usual order. A path is kept as the full path of the file it named
// when it was added (a relative path is made absolute against the current
// folder), and a file named twice stays once, in the newest place.
//
// The menu shows each entry as "&<place> <display name>": the file name
// alone for a file of the current folder, else the path, shortened in its
// middle to at most DISPLAY_LENGTH characters while the file name stays
// whole.
//
// Data: the paths in a deque (the list is short; additions go in front).
// User-interface thread only; the profile store does its own locking.

#include "platform/String.h"

#include <cstddef>
#include <deque>

class CRecentFileList
{
public:
    static constexpr const char* SECTION = "Recent File List";
    static constexpr std::size_t DISPLAY_LENGTH = 30;

    explicit CRecentFileList(std::size_t nSize) : m_nSize(nSize) {}

    // Replaces the list by the profile's (missing and empty places are
    // skipped, places past the size ignored).
    void Read();
    // Puts the path in front; false when the profile could not be written
    // (the list in memory has the path all the same).
    bool Add(const CString& path);
    // Removes the entry of the path; false when it was not listed or the
    // profile could not be written.
    bool Remove(const CString& path);

    const std::deque<CString>& GetPaths() const { return m_paths; }
    std::size_t nGetSize() const { return m_nSize; }

    // The menu text of the entry at index (0 the newest), as seen from the
    // folder currentFolder.
    static CString sGetMenuText(std::size_t index, const CString& path,
                                const CString& currentFolder);

private:
    bool bWrite() const;

    std::size_t m_nSize;
    std::deque<CString> m_paths;
};
