#pragma once
// CDB: one open object database file (SQLite).
//
// A database file holds two bookkeeping tables:
//   "_DBOID"    ("LastOIDValue" CURRENCY_INT, "DbVersion" DOUBLE, "RootOID" CURRENCY_INT):
//               one row, the counter of the last identifier handed out, the
//               file version (always 1.0) and the root object's identifier;
//   "_CLASSIDs" ("ClsId" SHORT_INT, "ClsName" TEXT(50), "ClsVer" SHORT_INT),
//               unique index "_CLASSIDs:Main CLSID Index" on "ClsId": one row a
//               class or collection class that has a table in the file;
// and one table a persistent class and a collection class.
//
// Errors: every operation runs inside a CDBMethodGuard and records its
// failures (text and the causing exception) in the error list; the outermost
// operation throws them all as one CEMCException when it calls MethodExit.
// The outermost operation also runs in one SQLite transaction: it is
// committed when the operation ends without errors and rolled back when it
// ends with errors or by an exception (identifiers handed out meanwhile stay
// used: the counter is kept past them).
//
// Record locks: rows are locked against other users with byte-range locks
// (F_OFD_SETLK) on the side file "<path>.lck": one byte per identifier, and a
// shared "open" lock on byte 0 held while the file is open. Create refuses to
// overwrite a file that is open elsewhere (6000 with code 3045).
//
// Class names read from a file are put into SQL only when the class
// information provider (installed by the class registry) knows them, and
// always quoted (sQuoteName); identifiers and other values are bound.
//
// Texts 6000 to 6008 are loaded through resource_strings::Load.

#include "persist/Exception.h"
#include "persist/OID.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
namespace engine
{
class Statement;
}
class CRecordset;
class CRecordLockFile;
struct CRecordsetLayout;

using DBParams = std::vector<COleVariant>;

// What the cascading delete needs to know about a class listed in a file.
struct CDBClassInfo
{
    enum KIND
    {
        CLASS_UNKNOWN,           // not known to this program: never used in SQL
        CLASS_OBJECT,            // a persistent class
        CLASS_VALUE_COLLECTION,  // a collection of values
        CLASS_OBJECT_COLLECTION, // a collection owning its element objects ("Collected OID" column
                                 // 1)
        CLASS_REFERENCE_COLLECTION // a collection of objects it does not own
    };
    KIND nKind = CLASS_UNKNOWN;
    // CLASS_OBJECT: the column positions (1 = first column after "OID") whose
    // values are identifiers of owned objects, in member order.
    std::vector<int> ownedColumns;
};

class CDB
{
public:
    // The seed counter of a new file: the lowest counter whose identifiers
    // still fit into 64 bits. Its first identifier has counter -922337203683.
    static constexpr std::int64_t LAST_OID_SENTINEL = -922337203684;

    CDB();
    virtual ~CDB();
    CDB(const CDB&) = delete;
    CDB& operator=(const CDB&) = delete;

    // Creates and formats a new file, then opens it. An existing file is
    // replaced only when overwrite is true and no other user has it open.
    void Create(const CString& path, bool overwrite);
    // Opens an existing file and tests its version (1.0).
    void Open(const CString& path);
    // Closes everything (error list, held recordsets, the connection); the
    // remembered counter stays.
    void Close();
    void Repair() {}
    void Compact() {}
    bool IsOpen() const { return m_pConnection != nullptr; }
    CString sGetDBName() const { return m_strName; }

    COID GetRootOID();
    void SetRootOID(const COID& oid);
    // The next identifier for an object of that class: one atomic update of
    // the counter row, so identifiers are unique among all processes that
    // share the file. Empty after five failed attempts (6006).
    COID GetNewOID(WORD classId);
    // Class name / version from "_CLASSIDs"; empty text / 0 when not listed.
    virtual CString sGetClassName(WORD classId);
    virtual WORD wGetClassVer(WORD classId);
    // Deletes the object's row and, recursively, everything it owns, as the
    // values in the file say. Every identifier is deleted at most once.
    void Delete(const COID& oid);
    // As Delete, but an identifier for which keep gives true is left in
    // place with everything it owns.
    void Delete(const COID& oid, const std::function<bool(std::int64_t oid)>& keep);

    // Lock registry: recordsets left in edit mode, holding their object's
    // row locked. RegisterRecordset takes ownership of rs; when the
    // identifier already has an entry, that entry stays and rs (unless it is
    // the registered one) is closed and freed. Returns true when rs was added.
    bool RegisterRecordset(const COID& oid, CRecordset* rs);
    CRecordset* FindRecordset(const COID& oid);
    // Closes and frees the held recordset (its lock goes); false when absent.
    bool DeleteRecordset(const COID& oid);
    void ClearRegisteredRecordsets();

    // Remembers the current counter as the seed of the next Create (the
    // sentinel when that fails or the file is closed) / the sentinel.
    void SetLastOID();
    void ResetLastOID() { m_nLastOID = LAST_OID_SENTINEL; }
    std::int64_t nGetRememberedLastOID() const { return m_nLastOID; }

    // True for a lock or sharing conflict (3006, 3009, 3046, 3052, 3158, 3164,
    // 3186 to 3189, 3202, 3211, 3212, 3218, 3225, 3260 to 3262, 3418, 3515, 3624).
    static bool bCheckLockingError(const CDaoException* e);
    static bool bCheckLockingError(const CDaoException& e) { return bCheckLockingError(&e); }

    // Error list and method tracing.
    // Records text and e (copied) when either is given; when the calling
    // operation is the outermost one and the list is not empty, empties the
    // list and throws CEMCException with the joined texts.
    void MethodExit(const CString& text = CString(), const CException* e = nullptr,
                    unsigned id = 0);
    void MethodExit(const CString& text, const CException& e, unsigned id = 0)
    {
        MethodExit(text, &e, id);
    }
    void AddError(const CString& text, const CException* e = nullptr);
    void AddError(const CString& text, const CException& e) { AddError(text, &e); }
    void ClearErrors();
    short GetErrorCount() const { return static_cast<short>(m_errors.size()); }
    // Every entry: its text, then for an exception ": Out-of-memory",
    // ": File exception", ": Archive/Serialization exception",
    // ": Response to request for unsupported service",
    // ": Windows resource allocation exception" or ": <code> - <description>"
    // by its kind, then "\n".
    CString sGetErrorMessage() const;
    // Shows the joined text, when there is one, through the caller's message
    // box (in place of a parent window); the list stays.
    void ShowErrors(const std::function<void(const CString& text)>& messageBox) const;
    unsigned nGetFunctionCallDepth() const { return m_nCallDepth; }

    // Engine access for the persistence layer.
    // Runs one SQL statement with bound parameters ('?'); returns the number
    // of rows changed. Throws CDaoException.
    long Execute(const CString& sql, const DBParams& params = DBParams());
    // Transactions; they nest (savepoints inside the outermost transaction).
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool bInTransaction() const;
    // An SQL identifier in double quotes, embedded double quotes doubled.
    static CString sQuoteName(const CString& name);
    sqlite3* GetConnection() const { return m_pConnection; }
    // A prepared statement for sql from this database's cache (prepared on
    // first use, finalized by Close). For the database layer: a user resets
    // it before the next use. Throws CDaoException.
    sqlite3_stmt* pCachedStatement(const CString& sql);
    CRecordLockFile* pGetLockFile() const { return m_pLockFile.get(); }

    // Installs the class information used by Delete (the class registry
    // installs it when the library is loaded). Without a provider, or for a
    // name it does not know, Delete deletes nothing.
    using ClassInfoProvider = std::function<CDBClassInfo(WORD classId, const CString& className)>;
    static void SetClassInfoProvider(ClassInfoProvider provider);
    static ClassInfoProvider GetClassInfoProvider();

private:
    friend class CDBMethodGuard;
    friend class CRecordset;

    // A prepared statement of the cache, with the shape of its rows once a
    // recordset asked for it, and the engine's count of its re-preparations
    // when that shape was taken.
    struct CachedStatement
    {
        sqlite3_stmt* stmt = nullptr;
        std::shared_ptr<const CRecordsetLayout> layout;
        int nReprepares = 0;
    };
    CachedStatement& CachedEntry(const CString& sql);

    void MethodEntry(const CString& label);
    void MethodLeave(bool unwinding) noexcept;

    void CloseConnection() noexcept;
    bool bMakeOIDRecordset();
    bool bMakeClassRecordset();
    bool bFindClass(WORD classId);
    void DeleteCascade(const COID& oid, std::set<std::int64_t>& visited,
                       const std::function<bool(std::int64_t)>& keep);
    void BeginOuterTransaction() noexcept;
    bool bEndOuterTransaction(bool commit);
    void KeepCounter() noexcept;
    bool bExec(const char* sql) noexcept;

    struct Entry
    {
        CString text;
        std::unique_ptr<CException> exception;
    };

    sqlite3* m_pConnection = nullptr;
    std::vector<Entry> m_errors;
    CString m_strName;
    std::int64_t m_nLastOID = LAST_OID_SENTINEL;
    std::unique_ptr<CRecordset> m_pOIDRecordset;
    std::unique_ptr<CRecordset> m_pClassRecordset;
    std::map<std::int64_t, std::unique_ptr<CRecordset>> m_lockRegistry;
    unsigned m_nCallDepth = 0;

    std::unique_ptr<CRecordLockFile> m_pLockFile;
    std::unique_ptr<engine::Statement> m_pNewOIDStatement;
    std::unordered_map<std::string, CachedStatement> m_statementCache;
    bool m_bOuterTransaction = false;    // the outermost operation's transaction is open
    int m_nSavepoints = 0;               // BeginTrans levels
    bool m_bExplicitTransaction = false; // BeginTrans opened the transaction
    // The highest counter handed out through this connection: a rollback
    // never takes the stored counter below it (identifiers stay unique).
    std::int64_t m_nHighestCounter = 0;
    bool m_bCounterHandedOut = false;
};
