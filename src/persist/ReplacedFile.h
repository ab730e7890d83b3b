#pragma once
// CReplacedFile: what lies at a path that a new database file is about to
// take, settled before it takes it. The engine names a file's rollback
// journal and write-ahead log after the path, not after the file: whoever
// opens the new file next would take a journal left there for the new file's
// own and play it back into it (the old file's pages over the new ones). So,
// before the new file is renamed to the path (Settle):
// - an old file's write-ahead log is folded into that file (a checkpoint);
// - an old file's hot journal (its writer ended in the middle of a write:
//   killed, crashed, the power cut) is rolled back into that old file by the
//   engine itself, which does so on its first read under its own locks, so
//   the old file is as its writer's recovery makes it;
// - the old file's write lock is then taken and held (the engine's reserved
//   lock, or its read lock where this user may not write the file), so that
//   no other program begins writing it until the new file has the path;
// - a journal, log or index at a path that holds no file belongs to no file
//   and goes, under locks that another program which makes a file at the
//   path in that moment meets: Settle is called while the caller holds the
//   open lock of the path's lock file alone (CRecordLockFile), which every
//   Create of that name takes before it makes a file there; a log and its
//   index go only while nobody holds a lock on the index (every user of a
//   log holds its read lock on the index for as long as it uses the log),
//   and a journal only while still no file is at the path once the journal
//   was found (a writer makes its journal only once its file is there).
// Settle throws CDaoException, the path left as it is, when another program
// is writing the old file, when its hot journal cannot be rolled back, or
// when it cannot be read while something lies beside it. Release lets go of
// the old file; once the new file has the path (bReplaced), the old file's
// log and index, which the engine may have left for other users of the old
// file, go as well: no side file of the old file stays beside the new one.
//
// The connection to the old file goes through the engine (never a
// descriptor of ours beside the engine's, whose closing would drop the
// engine's locks). One thread; one owner.

#include "platform/String.h"

struct sqlite3;

class CReplacedFile
{
public:
    CReplacedFile() = default;
    ~CReplacedFile() { Release(false); }
    CReplacedFile(const CReplacedFile&) = delete;
    CReplacedFile& operator=(const CReplacedFile&) = delete;

    // Settles what lies at path (resolved: no symbolic link); see above.
    void Settle(const CString& path);
    // Lets go of the old file; bReplaced: the new file has the path now.
    void Release(bool bReplaced) noexcept;

private:
    // Folds the old file's log into it and takes its write lock.
    void LockOldFile();
    // Removes the side files at the path (bAll: the log and index too, else
    // the journal alone); throws when one cannot go.
    void RemoveSideFiles(bool bAll);
    // Removes what lies at a path that holds no file (see above); throws
    // when a user holds the log or one cannot go.
    void RemoveSideFilesOfNoFile();
    [[noreturn]] void Fail(long code, const CString& why);

    CString m_strPath;
    sqlite3* m_pConnection = nullptr;
};
