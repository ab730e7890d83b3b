/*
 * Keeps the recent test-file paths in a deque and mirrors them to the application profile. Read
 * loads the numbered entries, while Add and Remove change the deque and then rewrite the whole
 * section through bWrite. Add makes each path absolute and normal before storing it, so two
 * spellings of one file share one entry. sGetMenuText builds the numbered menu label and shortens
 * long paths with Abbreviated.
 */
#include "mainapp/RecentFileList.h"

#include "platform/ProfileStore.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* ELLIPSIS = "...";

// Profile names count from one: index 0 is stored as File1 and index 2 as File3.
CString EntryName(std::size_t index)
{
    return CString::Formatted("File%zu", index + 1);
}

// The full path of a file name as the list keeps it.
CString FullPath(const CString& path)
{
    // When the path cannot be made absolute, it is kept as given instead of throwing.
    std::error_code error;
    const fs::path full = fs::absolute(fs::path(path.str()), error);
    return error ? path : CString(full.lexically_normal().string());
}

// "/a/b/c/d/file" shortened to "/a/.../d/file" and so on, dropping the
// folders nearest the root first until it fits; the file name alone when
// nothing else fits.
std::string Abbreviated(const fs::path& path, std::size_t length)
{
    const std::string whole = path.string();
    if (whole.size() <= length)
        return whole;
    const std::string file = path.filename().string();
    const std::string root = path.root_path().string();
    std::vector<std::string> folders;
    for (const fs::path& part : path.relative_path().parent_path())
        folders.push_back(part.string());
    // Example: root "/", folders a, b, c, d and file f. Dropping one folder gives "/.../b/c/d/f",
    // and dropping all four gives "/.../f". When even that is too long, the file name alone is
    // returned.
    for (std::size_t dropped = 1; dropped <= folders.size(); ++dropped)
    {
        std::string text = root + ELLIPSIS;
        for (std::size_t i = dropped; i < folders.size(); ++i)
            text += "/" + folders[i];
        text += "/" + file;
        if (text.size() <= length)
            return text;
    }
    return file;
}
} // namespace

void CRecentFileList::Read()
{
    CProfileData data;
    CProfileStore(profile_keys::APPLICATION).bLoad(data);
    m_paths.clear();
    for (std::size_t i = 0; i < m_nSize; ++i)
    {
        const CString path = data.GetString(SECTION, EntryName(i), CString());
        // A path found twice in the profile stays once, at its first and newest place; empty
        // places are skipped, so later entries move up.
        if (!path.IsEmpty() && std::ranges::find(m_paths, path) == m_paths.end())
            m_paths.push_back(path);
    }
}

bool CRecentFileList::Add(const CString& path)
{
    const CString full = FullPath(path);
    // Erasing any earlier copy first keeps each path once; the resize then drops the oldest
    // entries past m_nSize.
    std::erase(m_paths, full);
    m_paths.push_front(full);
    if (m_paths.size() > m_nSize)
        m_paths.resize(m_nSize);
    return bWrite();
}

bool CRecentFileList::Remove(const CString& path)
{
    // The path is matched exactly as given; it is not made absolute here as Add does.
    if (std::erase(m_paths, path) == 0)
        return false;
    return bWrite();
}

bool CRecentFileList::bWrite() const
{
    return CProfileStore(profile_keys::APPLICATION)
        .bUpdate(
            [this](CProfileData& data)
            {
                // The section is cleared and then written in full, so places past the new length
                // do not linger.
                data.DeleteSection(SECTION);
                for (std::size_t i = 0; i < m_paths.size(); ++i)
                    data.SetString(SECTION, EntryName(i), m_paths[i]);
                return true;
            });
}

CString CRecentFileList::sGetMenuText(std::size_t index, const CString& path,
                                      const CString& currentFolder)
{
    const fs::path file(path.str());
    // True only when path is the file of that name inside currentFolder; the menu then shows the
    // bare file name.
    const bool here = !currentFolder.IsEmpty() &&
                      (fs::path(currentFolder.str()) / file.filename()).lexically_normal() ==
                          file.lexically_normal();
    const std::string name = here ? file.filename().string() : Abbreviated(file, DISPLAY_LENGTH);
    // A '&' of the name is shown as it is, not taken as the entry's key.
    std::string shown;
    // Example: "R&D.tst" becomes "R&&D.tst", so only the leading "&1" marks the menu key.
    for (char c : name)
        shown += c == '&' ? std::string("&&") : std::string(1, c);
    return CString::Formatted("&%zu %s", index + 1, shown.c_str());
}
