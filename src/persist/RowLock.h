#pragma once
// CRowLock: the record lock of one object's rows (the byte of its identifier
// in the database's lock side file, CRecordLockFile), held by this object
// from Lock until it goes (internal to the persistence layer). A save that
// writes rows without a recordset holds one while it writes, as a
// recordset's Edit holds the lock of the row it edits. Used by the thread
// that runs the database's operation; the database must stay open while it
// holds the lock.

#include <cstdint>

class CDB;
class CRecordLockFile;

class CRowLock
{
public:
    CRowLock() = default;
    // Gives up the lock it holds.
    ~CRowLock() { Unlock(); }
    CRowLock(const CRowLock&) = delete;
    CRowLock& operator=(const CRowLock&) = delete;

    // Takes the lock of the object oid, giving up one held on another
    // object; throws CDaoException 3260 when another user (another process,
    // or another recordset or database of this one) holds it, 3051 when the
    // database has no lock file.
    void Lock(CDB& db, std::int64_t oid);
    void Unlock() noexcept;

private:
    CRecordLockFile* m_pFile = nullptr; // the lock held, when not null
    std::int64_t m_nOffset = 0;
};
