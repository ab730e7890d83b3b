#pragma once
// CMadeFile: a file that a database made (the new file of Create, or the
// replacement Create builds beside an existing file), known by its path and
// its identity (device and inode). A failed save removes it only while its
// path still names that same file, so a file that another program put at the
// path meanwhile (its own Save As of that name) is never removed. The
// identity is taken from the descriptor that made the file, which is closed
// before the engine opens the file. Any thread; one owner.
//
// A build (CreateBeside) is known as this program's by two things of its
// own: its name (a hidden name of a form this program makes, "." + the
// target's name + "-" and six letters or digits) and, inside it, BUILD_MARK
// in the header field the engine leaves to applications (PRAGMA
// application_id, header bytes 68 to 71), which the database writes before
// its first commit into a build and clears in its last commit before the
// build takes the target's name. A finished file therefore carries 0 there,
// as every file of this program always has, and so does every copy a user
// makes of one, whatever its name. A name reserved for a new file where
// rename takes no flags and links are refused (atomic_file) is known by the
// reservation's own content, which names the build it was made for.

#include "platform/String.h"

#include <cstdint>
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

    // The mark of a build in the engine's application field.
    static constexpr std::uint32_t BUILD_MARK = 0x2D7B3E91;

    // Removes from folder the builds that a Create which never ended (its
    // program killed, crashed or cut off while it built a file beside its
    // target) left: a regular file of one name named as CreateBeside names
    // them, beside the lock file of its target, whose open lock nobody holds
    // (a Create under way holds it from before its build is made until that
    // is gone), that no process holds a lock on and that this process does
    // not have open, and that is a database carrying BUILD_MARK. Nothing
    // else: no empty file, no database without the mark, no second name of
    // any file (a user's link, or the build's name that a crash between the
    // link of a finished file and the removal of that name left).
    static void RemoveLeftBuilds(const CString& folder) noexcept;

    // True when path names a reservation a crash left (the reservation's
    // content, and nobody holds the open lock of the name's lock file: a
    // save under way holds it while its reservation is there).
    static bool bIsLeftReservation(const CString& path) noexcept;
    // Removes a reservation a crash left at path, and the build it was made
    // for (the build's name that the reservation holds, of a build of path,
    // while nobody uses that file); nothing else.
    static void RemoveLeftReservation(const CString& path) noexcept;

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
