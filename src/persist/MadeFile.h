#pragma once
// CMadeFile: a file that a database made (the new file of Create, or the
// replacement Create builds beside an existing file), known by its path and
// its identity (device and inode). A failed save removes it only while its
// path still names that same file, so a file that another program put at the
// path meanwhile (its own Save As of that name) is never removed. The
// identity is taken from the descriptor that made the file, which is closed
// before the engine opens the file. Any thread; one owner.

#include "platform/String.h"

#include <initializer_list>
#include <sys/types.h>

class CMadeFile
{
public:
    CMadeFile() = default;

    // Makes the empty file at path (never one that is there: false then).
    // Throws CDaoException when it cannot be made.
    bool bCreate(const CString& path);
    // Makes an empty file of a new name beside target (same folder, so that
    // a rename over target stays on one file system). Throws CDaoException.
    void CreateBeside(const CString& target);

    // Removes from folder the files that a Create which never ended (its
    // program killed, crashed or cut off while it built a file beside its
    // target, or between the link of the new file and the removal of the
    // build's name) left under a build's name: a regular file named as
    // CreateBeside names them, empty or a database, beside the lock file of
    // its target, whose open lock nobody holds (a Create under way holds it
    // from before its build is made until that is gone). Nothing else.
    static void RemoveLeftBuilds(const CString& folder) noexcept;

    bool IsEmpty() const { return m_strPath.IsEmpty(); }
    const CString& sGetPath() const { return m_strPath; }
    // True while the path names the file made.
    bool bStillThere() const noexcept;
    // Removes the file, and the files named after it with these suffixes
    // (the engine's journals), when the path still names it; forgets it
    // either way.
    void Remove(std::initializer_list<const char*> sideFiles = {}) noexcept;
    void Forget() noexcept { m_strPath.Empty(); }

private:
    void Take(const CString& path, int fd);

    CString m_strPath;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
