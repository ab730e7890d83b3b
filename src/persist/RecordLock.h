#pragma once
// CRecordLockFile: the record locks of one open database, as byte-range locks
// on the side file "<database>.lck" (open-file-description locks, so every
// open database object is a user of its own and the kernel drops the locks of
// a process that ends). Byte 0 is the "open" lock, held shared while the
// database is open; an object's row lock is one byte at
// 2^62 + identifier / 10000. The side file is never deleted, but by the user
// that created it for a new database that is dropped again, while nobody
// else has it open (bRemoveIfUnshared). It is named after the database's
// resolved path, so a path through a symbolic link or another spelling of
// the same file takes the same locks.

#include "platform/String.h"

#include <cstdint>
#include <map>

class CRecordLockFile
{
public:
    // Opens "<databasePath>.lck" (creating it when needed, unless bMake is
    // false: a database only read leaves nothing beside its file) and takes
    // the shared open lock. Throws CDaoException (3051) when the file cannot
    // be opened. With bReadOnlyPlace, a side file that this user can neither
    // make nor write there (a folder the user may only read, a read-only
    // mount: no write of the database can be made there either) is no
    // failure: one that is there is shared for reading, and the row locks
    // are held within this process alone.
    explicit CRecordLockFile(const CString& databasePath, bool bMake = true,
                             bool bReadOnlyPlace = false);
    ~CRecordLockFile();
    CRecordLockFile(const CRecordLockFile&) = delete;
    CRecordLockFile& operator=(const CRecordLockFile&) = delete;

    // The lock byte of an identifier.
    static std::int64_t nOffsetOf(std::int64_t oidRaw);
    // The lock byte of rows of tables without an identifier column.
    static constexpr std::int64_t TABLE_ROW_OFFSET = 1;

    // Takes the exclusive lock on a byte for owner. Throws CDaoException
    // 3260 when another owner of this file or another user holds it; taking
    // a lock owner already holds does nothing.
    void Lock(std::int64_t offset, const void* owner);
    // Releases owner's lock on that byte (nothing when owner does not hold it).
    void Unlock(std::int64_t offset, const void* owner) noexcept;
    // Hands a lock from one owner to another without letting go of the
    // byte; false when from does not hold it.
    bool bTransfer(std::int64_t offset, const void* from, const void* to) noexcept;

    // Turns this user's open lock into an exclusive one: false when another
    // user has the database open. ShareOpen turns it back.
    bool bTryExclusiveOpen() noexcept;
    void ShareOpen() noexcept;

    // Removes the side file when this object created it and no other user
    // has it open (this user's open lock turned exclusive first); true when
    // removed. For a new database that is dropped: the object is to go next.
    bool bRemoveIfUnshared() noexcept;

    // The path the side file is named after: the database's path with
    // symbolic links and "." and ".." resolved (its folder's, when the file
    // does not exist yet, after a link whose file is gone is followed); the
    // path as given when it cannot be resolved.
    static CString sResolvePath(const CString& databasePath);

    // True when another user (another open file description) holds the open
    // lock of the database at path. False when there is no side file.
    static bool bIsOpenElsewhere(const CString& databasePath);

private:
    CString m_strPath;
    int m_fd = -1;
    bool m_bCreated = false;
    // Rows locked within this process alone (bReadOnlyPlace).
    bool m_bRowsHere = false;
    std::map<std::int64_t, const void*> m_held;
};
