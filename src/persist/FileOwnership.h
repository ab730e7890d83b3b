#pragma once
// CFileOwnership: the file of a database that this program holds alone (a
// test file, kept by its open-test lock) as this program's own: the state in
// which the program's own last write (or its open) left the file
// (CDBFileState), whether anything else changed the file since (committed to
// it through the engine, wrote over it in place, replaced, moved or removed
// it), and whether the file alone holds every own commit (none of it left in
// a log that another program's read kept from being folded).
//
// Marks: the state is taken inside the own write, while the connection still
// holds the file's write lock (commit_watch reports the moment), so nothing
// that any other connection or program writes through the engine can be
// taken for the program's own, and only while the path still names the file
// written (a file renamed over it meanwhile is not taken for it). Every own
// commit also writes a mark of its own into the header (CDB), so another
// version of the same test, however often saved, differs in its first page.
// Beside it the connection's data version (the engine's count of commits by
// any other connection, which the program's own commits leave as it is) is
// kept from one own write to the next: another commit before, during or
// after an own one changes it. In the rollback journal a moved count is
// checked against the first page, which any commit rewrites (the count also
// moves when the connection's own failed write was undone); in a log it is
// a change. A file kept in a log (an older test another program held when it
// was opened) is written by the program's checkpoints; its state is taken
// right after each and checked in the same way. A touch, a change of mode or
// of the file's flags alone changes nothing: the times then lead to the
// first page, which is the same.
//
// Once changed, the file stays changed for this ownership until it goes (the
// user has answered the question about it by then); a file gone from the
// path is not changed (moved back, it is the one last written). The test's
// file owns it across every connection of its database, which borrows it: a
// new connection is adopted only onto the file last written (bAdopt).
//
// Names: the path the user chose (links and all: what the user saves to and
// is asked about) and the file the engine opened there (links resolved),
// whose folder holds the journal of every commit: what refuses a write
// (GetRefusal) is asked of that file and that folder.
//
// A write that could not end (the engine could not remove its journal, in a
// folder marked meanwhile) is no outside change: the journal's next reader,
// this connection, rolls it back once the folder lets it go; a journal that
// is gone meanwhile (another program rolled it back) is a change.
//
// Costs: one page read at most, a stat and one engine statement per check,
// whatever the size of the file. Used by the thread that runs the database's
// operation (and the engine's calls on it).

#include "persist/DBFileState.h"
#include "persist/Exception.h"
#include "platform/String.h"
#include "platform/WriteRefusal.h"

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_file;

class CFileOwnership
{
public:
    // The file at path, as connection (the engine's connection to it) has
    // just opened or written it, becomes the file last written; false when
    // it cannot be read (it then counts as changed).
    bool bTake(sqlite3* connection, const CString& path);

    const CString& sGetPath() const { return m_strPath; }
    // The file the engine opened at the path (links resolved).
    const CString& sGetFile() const { return m_strFile; }
    // The file now has these names (a new file renamed into place).
    void Placed(CString&& path, CString&& file) noexcept;
    // True while path names the file last written (its identity).
    bool bIdentityAt(const CString& path) const noexcept;

    // What keeps the file from taking a write whatever the program does:
    // the file itself (its marks, or a size already past the file-size
    // limit), or the folder that holds its journal (err: why).
    struct Refusal
    {
        write_refusal::REFUSAL eFile = write_refusal::REFUSAL::NONE;
        write_refusal::REFUSAL eFolder = write_refusal::REFUSAL::NONE;
        int nFolderError = 0;
        bool bAny() const
        {
            return eFile != write_refusal::REFUSAL::NONE || eFolder != write_refusal::REFUSAL::NONE;
        }
    };
    Refusal GetRefusal() const noexcept;
    // How a write the refusal stops is told, by the save and by the
    // database's own refusal of a commit alike: the folder that takes no
    // journal beside the file, the file's marks or permissions, or the
    // file-size limit it is already past (with the limit in bytes); none
    // without a refusal.
    static std::optional<CDaoException> RefusalFailure(const Refusal& refusal,
                                                       const std::string& file);

    // Inside an own write, before the connection lets go of the file's
    // write lock: the state it leaves (file is the engine's handle), unless
    // its journal is left beside it (the write did not end). Calls nothing
    // on the connection.
    void OwnWriteDone(sqlite3_file* file, bool bJournalLeft = false) noexcept;
    // Inside an own commit, before it is written (the connection holds the
    // write lock), or before an own commit in a log is folded into the
    // file: false when the file is no longer what the program last wrote
    // (its identity, size and first page), which is then known as changed.
    bool bStillOwnInLock(sqlite3_file* file) noexcept;
    // After an own commit into a log and the checkpoint that followed it:
    // the state now, and whether the file alone holds every own commit.
    void LogFolded(sqlite3_file* file, bool bWhole) noexcept;

    // True when the file at the path is no longer what the program last
    // wrote; once true, it stays true.
    bool bChangedOutside(sqlite3* connection) noexcept;
    // What the last check found, without looking at the file.
    bool bKnownChanged() const { return m_bChanged; }
    // False while part of an own commit waits in a log beside the file.
    bool bFileHoldsAll() const { return m_bWhole; }

    // Goes on with connection, a new connection to the path: true when the
    // file it has open is still what was last written there (its identity,
    // size and first page); else the file is known as changed.
    bool bAdopt(sqlite3* connection) noexcept;

private:
    // The state an own write left becomes the state, unless another
    // connection committed since the last one.
    void TakeOwnWrite(sqlite3* connection) noexcept;
    // True when the file is still state, and no other connection committed
    // to it since (state's new times, and a data version that moved with
    // the bytes unchanged, are kept).
    bool bStill(sqlite3* connection, CDBFileState& state) noexcept;

    CString m_strPath;
    CString m_strFile;
    std::optional<CDBFileState> m_state;
    // Taken by an own write, not yet checked against the data version.
    std::optional<CDBFileState> m_pending;
    std::int64_t m_nDataVersion = -1;
    bool m_bChanged = false;
    bool m_bWhole = true;
    // An own write left its journal beside the file (m_strFile's).
    bool m_bJournalLeft = false;
};
