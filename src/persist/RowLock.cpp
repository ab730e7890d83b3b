/*
 * Holds at most one record lock: Lock remembers the lock file and the object's offset, so Unlock,
 * also run by the destructor, releases exactly that lock.
 */
#include "persist/RowLock.h"

#include "persist/DB.h"
#include "persist/Engine.h"
#include "persist/RecordLock.h"

void CRowLock::Lock(CDB& db, std::int64_t oid)
{
    CRecordLockFile* file = db.pGetLockFile();
    if (!file)
        engine::Throw(JET_CANNOT_OPEN, "The lock file of the database is not available.");
    const std::int64_t offset = CRecordLockFile::nOffsetOf(oid);
    // Another lock already held is given up first.
    if (m_pFile && (m_pFile != file || m_nOffset != offset))
        Unlock();
    file->Lock(offset, this);
    m_pFile = file;
    m_nOffset = offset;
}

void CRowLock::Unlock() noexcept
{
    if (!m_pFile)
        return;
    m_pFile->Unlock(m_nOffset, this);
    m_pFile = nullptr;
}
