#pragma once
// CTestFile: the file of the current test and its database, through its
// whole life: opened (Open, then TakeAsOwn once the test is restored from it
// and holds its root), saved in place (eSaveInPlace), saved whole into a new
// file put in place of a path (SaveWhole, for Save As, a first save and a
// lost file), let go of when another program changed it (ReleaseChanged),
// and handed over to a new open or whole save of its own path (CHandover),
// which takes it back when that fails. What its file is (CFileOwnership) is
// made once, when the test takes a file (TakeAsOwn, or the whole save that
// placed it), and kept across every connection of its database, which
// borrows it: the file is this program's own, kept in the rollback journal,
// anything else that changes it is an outside change until it goes, and a
// connection is opened again only onto the file last written.
//
// Data: the ownership, the database (owned) and what did not work after a
// whole write put its file in place (lines for the caller to tell once; the
// file is still the test's). A whole write that fails gives the test's
// objects back the identifiers they had, so the next save of the file the
// test keeps writes into it in place. Failures are handed to the caller
// (the commands tell the user); nothing here shows a message.
//
// User-interface thread only.

#include "persist/OID.h"
#include "platform/String.h"
#include "platform/WriteRefusal.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class CDB;
class CException;
class CFileOwnership;
class CReaderWait;
class CSession;

class CTestFile
{
public:
    // What writes the test into a database (one operation).
    using Writer = std::function<void(CDB& db)>;

    // A file whose database is db (open or closed).
    explicit CTestFile(std::unique_ptr<CDB> db);
    ~CTestFile();
    CTestFile(const CTestFile&) = delete;
    CTestFile& operator=(const CTestFile&) = delete;

    // The database of a test file, not yet open.
    static std::unique_ptr<CDB> NewDatabase();
    // Writes test into db as one operation, one commit: the test and its
    // root identifier (written only when it changed). Throws CException.
    static void WriteTest(CSession& test, CDB& db);
    // Opens the file at path (not yet taken as this program's own). Throws
    // CException.
    static std::unique_ptr<CTestFile> Open(const CString& path);
    // The file is this program's own from now on.
    void TakeAsOwn();

    CDB& GetDB() const { return *m_pDB; }
    bool IsOpen() const;
    // True when the file is open and is the file at path (by any name), or
    // holds the locks of that name.
    bool bIsFileAt(const CString& path) const;
    // True when anything else changed the file since this program last
    // wrote or opened it. A file whose connection was closed is opened again
    // first, only onto the file last written (true for any other); throws
    // CException when the file as last written cannot be opened now.
    bool bChangedOutside();

    // A save into the open file.
    enum class IN_PLACE
    {
        SAVED,       // the file alone holds the test as written
        FAILED,      // not written (failure set)
        WAITED_OUT,  // another program's read kept the file until the wait ended
        KEPT_BESIDE, // committed, but part of it waits in a log beside the file
        CHANGED,     // the file changed outside meanwhile; nothing written
    };
    // Writes into the open file in one commit, waiting for another
    // program's read through wait. A file marked immutable or append-only,
    // or read-only for this user, is refused (FAILED) before anything is
    // written beside it; so is the commit after a wait during which it was
    // so marked (undone before anything is written into the file).
    IN_PLACE eSaveInPlace(const Writer& write, CReaderWait& wait,
                          std::unique_ptr<CException>& failure);
    // Lets go of a file changed outside or lost: neither read nor written
    // again (its ownership goes), its identifier counter kept for the file
    // written in its place.
    void ReleaseChanged();

    // Writes test whole into a new file put in place of path once complete,
    // its identifiers going on after those of current (which may be null,
    // or a file let go of). A file at path that refuses every write (marked
    // immutable or append-only, or read-only for this user) is refused as
    // in eSaveInPlace, before anything is written. Returns the new file,
    // taken as this program's own; null when it was not written (failure
    // set), the target keeping its bytes, current its file, lock and
    // ownership, and the test every identifier it had. Once the new file has
    // the path the save went through, whatever follows, want of memory too:
    // what did not work then (the folder's sync, opening the file again, the
    // rows' locks) is kept as sTakeNotDone's lines.
    static std::unique_ptr<CTestFile> SaveWhole(std::unique_ptr<CTestFile>& current, CSession& test,
                                                const CString& path, const Writer& write,
                                                std::unique_ptr<CException>& failure);

    // The lines of what did not work after a whole save put the file in
    // place (once; empty when everything did).
    CString sTakeNotDone() { return std::exchange(m_strNotDone, CString()); }

    // The hand-over of a file to a new open or whole save of its own path:
    // the file lets go of the path (its connection closed) while the new one
    // takes it, and takes it back when that fails.
    class CHandover
    {
    public:
        // Lets go of file when it is the file at path; nothing otherwise.
        CHandover(CTestFile* file, const CString& path);
        CHandover(const CHandover&) = delete;
        CHandover& operator=(const CHandover&) = delete;

        bool bHandedOver() const { return m_pFile != nullptr; }
        // The new open or save failed: the file is opened again as the
        // file last written (never one that had changed), and test's root
        // (root) locked in it again. Throws CException when it cannot be
        // opened again.
        void TakeBack(CSession* test, const COID& root);

    private:
        CTestFile* m_pFile = nullptr;
        bool m_bChanged = false;
    };

private:
    // True, with failure set, when the file refuses a write whatever the
    // program does (write_refusal).
    bool RefuseWrite(std::unique_ptr<CException>& failure) const;
    // True, with failure set, when refusal says the file refuses every
    // write (marked immutable or append-only, or read-only for this user).
    static bool bRefused(write_refusal::REFUSAL refusal, std::unique_ptr<CException>& failure);

    // What the file is; none before it is taken, or once let go of.
    std::unique_ptr<CFileOwnership> m_pOwnership;
    std::unique_ptr<CDB> m_pDB;
    CString m_strNotDone;
};
