#pragma once
// CFileOwnership: the file of a database that this program holds alone (a
// test file, kept by its open-test lock) as this program's own: the state in
// which the program's own last write (or its open) left the file
// (CDBFileState), and whether anything else changed the file since (wrote
// over it in place, replaced, moved or removed it). The state is taken only
// after the program's own commits, never from a re-read of a file changed
// outside: once changed, the file stays changed for this ownership until it
// goes (the user has answered the question about it by then). An ownership
// outlives a Close of its database and is handed to it again when the same
// file is opened anew (CDB::ReleaseOwnership, CDB::ResumeOwnership), so that
// a failed open of the own path, or a failed save onto it, never takes an
// outside change for the program's own.
//
// Data: the path the database was opened under, the state last written and
// the changed flag. The bytes are read through the database connection
// given (CDBFileState); no descriptor of the file is ever opened here. Used
// by the thread that runs the database's operation.

#include "persist/DBFileState.h"
#include "platform/String.h"

#include <optional>

struct sqlite3;

class CFileOwnership
{
public:
    // The file at path, as connection (the engine's connection to it) has
    // just written or opened it; a file that cannot be read counts as
    // changed.
    CFileOwnership(sqlite3* connection, const CString& path) noexcept;

    const CString& sGetPath() const { return m_strPath; }
    // After a commit of the program's own: the state the commit left. Nothing
    // is taken once the file changed outside.
    void RecordOwnWrite(sqlite3* connection) noexcept;
    // True when the file at the path is no longer what the program last
    // wrote; once true, it stays true. Reads the file only when its times
    // changed (CDBFileState).
    bool bChangedOutside(sqlite3* connection) noexcept;
    // What the last check found, without looking at the file.
    bool bKnownChanged() const { return m_bChanged; }

private:
    CString m_strPath;
    std::optional<CDBFileState> m_state;
    bool m_bChanged = false;
};
