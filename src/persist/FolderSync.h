#pragma once
// FolderSync: writes a new name in a folder to the disk, prepared before the
// name changes, so that only the sync itself is left to fail after it: the
// folder's own descriptor where this user may open it for reading, else (a
// folder it may write and search but not list) a descriptor of the new file,
// through which the whole file system it is on is written. The descriptor of
// the new file is closed before the engine opens that file again (closing
// one beside the engine's would drop the engine's locks).
//
// Threads: the one that made it.

#include "platform/String.h"

class FolderSync
{
public:
    FolderSync() = default;
    ~FolderSync() { Drop(); }
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    // Opens what the sync goes through, for the folder that is to hold file.
    void Prepare(const CString& folder, const CString& file);
    // Lets go of what was opened, without a sync.
    void Drop() noexcept;
    // Syncs; empty when the name is on the disk, else a line of what did
    // not work.
    CString sSync();

private:
    CString m_strFolder;
    int m_fd = -1;
    int m_err = 0;
    bool m_bWholeFileSystem = false;
};
