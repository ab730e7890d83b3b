#include "persist/DB.h"

#include "persist/ClassRegistry.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/Engine.h"
#include "persist/ObjectRowReader.h"
#include "persist/RecordLock.h"
#include "persist/Recordset.h"
#include "persist/TableDef.h"
#include "platform/ResourceStrings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <strings.h>
#include <sys/random.h>
#include <thread>
#include <utility>

namespace
{
// The numbered text; its number when no text is loaded, so that a failure
// is never recorded as an empty text (which would drop it).
using resource_strings::Text;

std::mutex g_providerMutex;
CDB::ClassInfoProvider& Provider()
{
    static CDB::ClassInfoProvider provider;
    return provider;
}

CDBClassInfo ClassInfo(WORD classId, const CString& className)
{
    CDB::ClassInfoProvider provider;
    {
        std::lock_guard lock(g_providerMutex);
        provider = Provider();
    }
    return provider ? provider(classId, className) : CDBClassInfo();
}
} // namespace

void CDB::CheckStatement()
{
    if (m_operation)
        m_operation->CheckStatement();
}

std::exception_ptr CDB::EndedFailure() noexcept
{
    try
    {
        CheckStatement();
    }
    catch (...) // handed back whole; each end of a transaction throws it again
    {
        return std::current_exception();
    }
    return nullptr;
}

template <class Run> auto CDB::Writing(Run run) -> decltype(run())
{
    CheckStatement();
    try
    {
        return run();
    }
    catch (const CDaoException& e)
    {
        if (m_operation)
            m_operation->StatementFailed(e);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Method guard

CDBMethodGuard::CDBMethodGuard(CDB* db, const CString& label, KIND kind)
    : m_pDB(db), m_nUncaught(std::uncaught_exceptions())
{
    if (!m_pDB)
        return;
    m_pDB->LockOperation();
    m_pDB->MethodEntry(label, kind == READ);
}

CDBMethodGuard::~CDBMethodGuard()
{
    if (!m_pDB)
        return;
    m_pDB->MethodLeave(std::uncaught_exceptions() > m_nUncaught);
    m_pDB->UnlockOperation();
}

// ---------------------------------------------------------------------------

CDB::CDB(JOURNAL journal)
    : m_journal(journal), m_pPassRegistry(new CClassRegistry(this)),
      m_pRowReader(new CObjectRowReader(*this))
{
}

CDB::~CDB()
{
    Close();
}

void CDB::LockOperation()
{
    m_operationMutex.lock();
    m_operationThread.store(std::this_thread::get_id());
}

void CDB::UnlockOperation() noexcept
{
    if (m_nCallDepth == 0 && m_nTransactionHolds == 0)
        m_operationThread.store(std::thread::id());
    m_operationMutex.unlock();
}

void CDB::ReleaseTransactionHold() noexcept
{
    if (m_nTransactionHolds == 0)
        return;
    --m_nTransactionHolds;
    UnlockOperation();
}

void CDB::CheckThread() const
{
#ifndef NDEBUG
    const std::thread::id owner = m_operationThread.load();
    if (owner != std::thread::id() && owner != std::this_thread::get_id())
    {
        std::fprintf(stderr, "CDB %s: used by a second thread while an operation runs\n",
                     m_strName.c_str());
        std::abort();
    }
#endif
}

void CDB::SetClassInfoProvider(ClassInfoProvider provider)
{
    std::lock_guard lock(g_providerMutex);
    Provider() = std::move(provider);
}

CDB::ClassInfoProvider CDB::GetClassInfoProvider()
{
    std::lock_guard lock(g_providerMutex);
    return Provider();
}

CString CDB::sQuoteName(const CString& name)
{
    CString quoted("\"");
    for (const char c : name.str())
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::int64_t CDB::nKnownCounter() const noexcept
{
    if (m_bCounterHandedOut && m_nHighestCounter > m_nKnownCounter)
        return m_nHighestCounter;
    return m_nKnownCounter;
}

bool CDB::bExec(const char* sql) noexcept
{
    return m_pConnection &&
           sqlite3_exec(m_pConnection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// ---------------------------------------------------------------------------
// Identifiers and the root

bool CDB::bMakeTableRecordset(std::unique_ptr<CRecordset>& made, const char* sql, unsigned failure,
                              bool needsRow)
{
    if (made)
        return true;
    try
    {
        auto rs = std::make_unique<CRecordset>(this);
        rs->Open(CRecordset::dbOpenDynaset, sql, DBParams(), CRecordset::dbSeeChanges);
        if (needsRow || rs->GetRecordCount() > 0)
            rs->MoveLast();
        made = std::move(rs);
        return true;
    }
    catch (const CException& e)
    {
        AddError(Text(failure), &e);
    }
    catch (const std::bad_alloc&)
    {
        AddError(Text(failure), CMemoryException());
    }
    return false;
}

bool CDB::bMakeOIDRecordset()
{
    return m_pOIDRecordset ||
           (IsOpen() &&
            bMakeTableRecordset(m_pOIDRecordset, "SELECT * FROM \"_DBOID\"", 6007, true));
}

COID CDB::GetNewOID(WORD classId)
{
    CDBMethodGuard guard(this, "GetNewOID");
    if (!bMakeOIDRecordset())
    {
        MethodExit();
        return COID();
    }
    if (m_bCounterReserved && m_operation && m_operation->bTransactionHeld())
    {
        // This transaction holds the write lock since its first identifier:
        // nobody else can take one until it ends.
        COID oid;
        oid.SetOID(m_nHighestCounter + 1, classId);
        if (oid.IsEmpty())
        {
            MethodExit(Text(6006),
                       CDaoException(JET_RESERVED, "The identifier counter is out of range."));
            return COID();
        }
        ++m_nHighestCounter;
        m_bCounterPending = true;
        MethodExit();
        return oid;
    }
    for (int failures = 0;;)
    {
        try
        {
            bool integer = false;
            std::int64_t counter = 0;
            Writing(
                [&]
                {
                    // One statement: atomic among all processes that share
                    // the file.
                    if (!m_pNewOIDStatement)
                        m_pNewOIDStatement = std::make_unique<engine::Statement>(
                            m_pConnection,
                            "UPDATE \"_DBOID\" SET \"LastOIDValue\" = "
                            "\"LastOIDValue\" + 1 WHERE rowid = (SELECT "
                            "max(rowid) FROM \"_DBOID\") RETURNING \"LastOIDValue\"");
                    engine::Statement& st = *m_pNewOIDStatement;
                    if (!st.Step())
                    {
                        st.Reset();
                        throw CDaoException(JET_NO_CURRENT_RECORD,
                                            "The identifier row is missing.");
                    }
                    integer = sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER;
                    counter = sqlite3_column_int64(st.get(), 0);
                    while (st.Step())
                    {
                    }
                    st.Reset();
                });
            COID oid;
            if (integer)
                oid.SetOID(counter, classId);
            if (oid.IsEmpty())
            {
                MethodExit(Text(6006),
                           CDaoException(JET_RESERVED, "The identifier counter is out of range."));
                return COID();
            }
            if (!m_bCounterHandedOut || counter > m_nHighestCounter)
                m_nHighestCounter = counter;
            m_bCounterHandedOut = true;
            // The update took the write lock of the operation's transaction.
            m_bCounterReserved =
                counter == m_nHighestCounter && m_operation && m_operation->bTransactionHeld();
            MethodExit();
            return oid;
        }
        catch (const CDaoException& e)
        {
            // Nothing more of an operation whose transaction the engine
            // ended: no attempt again.
            if (++failures >= 5 || (m_operation && m_operation->bEnded()))
            {
                MethodExit(Text(6006), &e);
                return COID();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

COID CDB::GetRootOID()
{
    CDBMethodGuard guard(this, "GetRootOID", CDBMethodGuard::READ);
    if (!bMakeOIDRecordset())
    {
        MethodExit();
        return COID();
    }
    COID oid;
    try
    {
        m_pOIDRecordset->Requery();
        m_pOIDRecordset->MoveLast();
        COleVariant value;
        m_pOIDRecordset->GetFieldValue(2, value);
        if (value.GetType() == VT_CY)
            oid.SetOID(&value);
    }
    catch (const CException& e)
    {
        MethodExit("Get Root OID", &e);
        return COID();
    }
    MethodExit();
    return oid;
}

void CDB::SetRootOID(const COID& oid)
{
    CDBMethodGuard guard(this, "SetRootOID");
    if (!bMakeOIDRecordset())
    {
        MethodExit();
        return;
    }
    try
    {
        m_pOIDRecordset->Requery();
        m_pOIDRecordset->MoveLast();
        m_pOIDRecordset->Edit();
        COleVariant value;
        oid.GetOID(&value);
        m_pOIDRecordset->SetFieldValue(2, value);
        m_pOIDRecordset->Update();
    }
    catch (const CException& e)
    {
        m_pOIDRecordset->CancelUpdate();
        MethodExit(Text(6008), &e);
        return;
    }
    MethodExit();
}

void CDB::SetLastOID()
{
    if (bChangedOutside())
    {
        m_nLastOID = nKnownCounter();
        return;
    }
    m_nLastOID = LAST_OID_SENTINEL;
    if (!IsOpen() || !bMakeOIDRecordset())
        return;
    if (!bStoreCounter())
        return;
    try
    {
        m_pOIDRecordset->Requery();
        m_pOIDRecordset->MoveLast();
        COleVariant value;
        m_pOIDRecordset->GetFieldValue(0, value);
        if (value.GetType() == VT_CY)
            m_nLastOID = m_nKnownCounter = value.cyVal();
    }
    catch (const CException&)
    {
        m_nLastOID = LAST_OID_SENTINEL;
    }
}

// ---------------------------------------------------------------------------
// Class table

bool CDB::bMakeClassRecordset()
{
    return bMakeTableRecordset(m_pClassRecordset, "SELECT * FROM \"_CLASSIDs\"", 6004, false);
}

bool CDB::bFindClass(WORD classId)
{
    const DBParams params{COleVariant(static_cast<int>(classId))};
    if (m_pClassRecordset->FindFirst("\"ClsId\" = ?", params))
        return true;
    // Rows added since (also by other processes) become visible.
    m_pClassRecordset->Requery();
    return m_pClassRecordset->FindFirst("\"ClsId\" = ?", params);
}

CString CDB::sGetClassName(WORD classId)
{
    CDBMethodGuard guard(this, "sGetClassName", CDBMethodGuard::READ);
    // A class listed once stays listed: the operation asks the file once a
    // class.
    if (const CString* known = m_pPassRegistry->pFindPassClassName(classId))
    {
        MethodExit();
        return *known;
    }
    if (!bMakeClassRecordset())
    {
        MethodExit();
        return CString();
    }
    CString name;
    try
    {
        if (bFindClass(classId))
        {
            COleVariant value;
            m_pClassRecordset->GetFieldValue(1, value);
            if (value.GetType() == VT_BSTR)
                name = value.strVal();
        }
    }
    catch (const CException& e)
    {
        MethodExit(Text(6005), &e);
        return name;
    }
    m_pPassRegistry->RememberPassClassName(classId, name);
    MethodExit();
    return name;
}

WORD CDB::wGetClassVer(WORD classId)
{
    CDBMethodGuard guard(this, "wGetClassVer", CDBMethodGuard::READ);
    if (!bMakeClassRecordset())
    {
        MethodExit();
        return 0;
    }
    WORD version = 0;
    try
    {
        if (bFindClass(classId))
        {
            COleVariant value;
            m_pClassRecordset->GetFieldValue(2, value);
            if (value.GetType() == VT_I2)
                version = static_cast<WORD>(value.iVal());
        }
    }
    catch (const CException& e)
    {
        MethodExit(Text(6005), &e);
        return version;
    }
    MethodExit();
    return version;
}

// ---------------------------------------------------------------------------
// Cascading delete

void CDB::Delete(const COID& oid)
{
    Delete(oid, nullptr);
}

void CDB::Delete(const COID& oid, const std::function<bool(std::int64_t)>& keep)
{
    CDBMethodGuard guard(this, "Delete");
    std::set<std::int64_t> visited;
    DeleteCascade(oid, visited, keep);
    MethodExit();
}

void CDB::DeleteCascade(const COID& oid, std::set<std::int64_t>& visited,
                        const std::function<bool(std::int64_t)>& keep)
{
    CDBMethodGuard guard(this, "Delete");
    // Every identifier once: a file whose references form a cycle ends here.
    if (oid.IsEmpty() || !visited.insert(oid.GetValue()).second || (keep && keep(oid.GetValue())))
    {
        MethodExit();
        return;
    }
    DeleteRecordset(oid);

    // Nested: a failed look-up is in the error list and gives no name.
    const CString name = sGetClassName(oid.wGetClassID());
    if (name.IsEmpty())
    {
        MethodExit();
        return;
    }
    // The name comes from the file: it is used only for a class this
    // program knows.
    const CDBClassInfo info = ClassInfo(oid.wGetClassID(), name);
    if (info.nKind == CDBClassInfo::CLASS_UNKNOWN)
    {
        MethodExit();
        return;
    }

    const CString failure = "Collection " + name + " Deletion";
    const DBParams key{COleVariant::Currency(oid.GetValue())};
    try
    {
        if (info.nKind == CDBClassInfo::CLASS_VALUE_COLLECTION ||
            info.nKind == CDBClassInfo::CLASS_REFERENCE_COLLECTION)
        {
            Execute("DELETE FROM " + sQuoteName(name) + " WHERE \"OID\" = ?", key);
        }
        else
        {
            CRecordset rs(this);
            rs.Open(CRecordset::dbOpenDynaset,
                    "SELECT * FROM " + sQuoteName(name) + " WHERE \"OID\" = ? ORDER BY rowid", key);
            if (info.nKind == CDBClassInfo::CLASS_OBJECT_COLLECTION)
            {
                while (!rs.IsEOF())
                {
                    COleVariant value;
                    rs.GetFieldValue(1, value);
                    if (COID::bCheckValidOIDValue(&value))
                    {
                        COID child;
                        child.SetOID(&value);
                        DeleteCascade(child, visited, keep);
                    }
                    rs.Delete();
                    rs.MoveNext();
                }
            }
            else if (!rs.IsEOF())
            {
                for (const int column : info.ownedColumns)
                {
                    if (column <= 0 || column >= rs.GetFieldCount())
                        continue;
                    COleVariant value;
                    rs.GetFieldValue(column, value);
                    if (COID::bCheckValidOIDValue(&value))
                    {
                        COID child;
                        child.SetOID(&value);
                        DeleteCascade(child, visited, keep);
                    }
                }
                rs.Delete();
            }
            rs.Close();
        }
    }
    catch (const CException& e)
    {
        MethodExit(failure, &e);
        return;
    }
    catch (const std::bad_alloc&)
    {
        MethodExit(failure, CMemoryException());
        return;
    }
    MethodExit();
}

// ---------------------------------------------------------------------------
// Lock registry

bool CDB::RegisterRecordset(const COID& oid, CRecordset* rs)
{
    if (!rs)
        return false;
    auto it = m_lockRegistry.find(oid.GetValue());
    if (it != m_lockRegistry.end())
    {
        if (it->second.get() != rs)
        {
            rs->Close();
            delete rs;
        }
        return false;
    }
    rs->m_bHeld = true;
    m_lockRegistry.emplace(oid.GetValue(), std::unique_ptr<CRecordset>(rs));
    return true;
}

CRecordset* CDB::FindRecordset(const COID& oid)
{
    auto it = m_lockRegistry.find(oid.GetValue());
    return it == m_lockRegistry.end() ? nullptr : it->second.get();
}

bool CDB::DeleteRecordset(const COID& oid)
{
    auto it = m_lockRegistry.find(oid.GetValue());
    if (it == m_lockRegistry.end())
        return false;
    it->second->Close();
    m_lockRegistry.erase(it);
    return true;
}

void CDB::ClearRegisteredRecordsets()
{
    for (auto& [key, rs] : m_lockRegistry)
        rs->Close();
    m_lockRegistry.clear();
}

bool CDB::bCheckLockingError(const CDaoException* e)
{
    if (!e)
        return false;
    switch (e->lGetErrorCode())
    {
    case 3006:
    case 3009:
    case 3046:
    case 3052:
    case 3158:
    case 3164:
    case 3186:
    case 3187:
    case 3188:
    case 3189:
    case 3202:
    case 3211:
    case 3212:
    case 3218:
    case 3225:
    case 3260:
    case 3261:
    case 3262:
    case 3418:
    case 3515:
    case 3624:
        return true;
    default:
        return false;
    }
}

void CDB::RelockRows(const std::vector<std::int64_t>& held)
{
    bool failed = false;
    for (const std::int64_t oid : held)
    {
        const std::int64_t offset = CRecordLockFile::nOffsetOf(oid);
        const WORD classId = COID::wClassIDOf(oid);
        auto rs = std::make_unique<CRecordset>(this);
        try
        {
            const CString name = sGetClassName(classId);
            if (ClassInfo(classId, name).nKind != CDBClassInfo::CLASS_OBJECT)
                throw CDaoException(JET_INVALID_OPERATION, "A locked row has no known class.");
            rs->Open(CRecordset::dbOpenDynaset,
                     "SELECT * FROM " + sQuoteName(name) + " WHERE \"OID\" = ?",
                     {COleVariant::Currency(oid)});
            rs->SetLockingMode(true);
            m_pLockFile->bTransfer(offset, this, rs.get());
            rs->Edit();
            RegisterRecordset(COID(oid), rs.release());
        }
        catch (const CException& e)
        {
            m_pLockFile->Unlock(offset, this);
            m_pLockFile->Unlock(offset, rs.get());
            AddError(CString::Formatted("Lock of %s", COID(oid).sGetOIDString()), &e);
            failed = true;
        }
    }
    if (failed)
        throw CDaoException(JET_RECORD_LOCKED, "A locked row could not be locked again.");
}

// ---------------------------------------------------------------------------
// Error list and method tracing

void CDB::MethodEntry(const CString&, bool reading) noexcept
{
    if (m_nCallDepth == 0)
    {
        if (!reading)
            bRefuseWrites();
        // An operation inside a transaction begun by BeginTrans runs in it.
        if (!m_operation)
            m_operation.emplace(*this);
        m_operation->bBeginTransaction(CDBOperation::TRANSACTION::OPERATION, reading);
        m_operation->BeginPass();
    }
    ++m_nCallDepth;
}

void CDB::MethodLeave(bool unwinding) noexcept
{
    // An operation that did not end through MethodExit ends here.
    if (m_nCallDepth == 1 && m_operation)
        m_operation->Finish(!unwinding);
    if (m_nCallDepth > 0)
        --m_nCallDepth;
    if (m_nCallDepth != 0 || !m_operation)
        return;
    // Errors of an operation that left by an exception belong to it, not
    // to the next operation.
    if (unwinding)
        ClearErrors();
    // The operation and its pass have ended: what it kept goes now (a
    // transaction begun by BeginTrans around it stays for its caller).
    const bool committed = m_operation->eOutcome() == CDBOperation::OUTCOME::COMMITTED;
    std::vector<std::function<void(bool)>> kept = m_operation->TakeKept();
    if (!m_operation->bHoldsTransaction())
        m_operation.reset();
    // A release does not throw (it runs where nothing can be told any
    // more): one that did would end the program here, never pass unseen.
    for (auto& release : kept)
        release(committed);
}

void CDB::KeepUntilOperationEnds(std::function<void(bool committed)> release)
{
    if (!release)
        return;
    std::lock_guard operation(m_operationMutex);
    if (m_nCallDepth == 0 || !m_operation)
    {
        release(false);
        return;
    }
    m_operation->Keep(std::move(release));
}

void CDB::MethodExit(const CString& text, const CException* e, unsigned)
{
    if (!text.IsEmpty() || e)
        AddError(text, e);
    if (m_nCallDepth != 1)
        return;
    if (m_operation)
        m_operation->Finish(true);
    if (m_errors.empty())
        return;
    CEMCException failed(sGetErrorMessage(), 1);
    failed.SetFailures(sGetFailures());
    ClearErrors();
    throw failed;
}

void CDB::DropReadAhead() noexcept
{
    if (m_pRowReader)
        m_pRowReader->Drop();
}

void CDB::ForgetSchema() noexcept
{
    DropReadAhead();
    m_tablePlans.clear();
    // Rows of classes added by what was undone: a class added later at the
    // same row is read anew.
    m_pClassRecordset.reset();
    // A recordset may still hold one of these statements: they are never
    // found again, and finalized with the connection.
    try
    {
        m_retiredStatements.reserve(m_retiredStatements.size() + m_statementCache.size());
        for (auto& [sql, entry] : m_statementCache)
            m_retiredStatements.push_back(entry.stmt);
        m_statementCache.clear();
    }
    catch (const std::bad_alloc&)
    {
        // No room to keep them apart: their layouts are asked anew instead
        // (a statement re-prepared by the engine tells the schema it has).
        for (auto& [sql, entry] : m_statementCache)
            entry.layout.reset();
    }
}

void CDB::AddError(const CString& text, const CException* e)
{
    Entry entry;
    entry.text = text;
    if (e)
        entry.exception = e->Clone();
    m_errors.push_back(std::move(entry));
}

bool CDB::bOperationFailed() const
{
    return m_operation && m_operation->bFailed();
}

void CDB::RecordError(const CException& e, const char* text) noexcept
{
    try
    {
        AddError(text ? CString(text) : CString(), &e);
    }
    catch (const std::bad_alloc&)
    {
        // The error list cannot grow: the failure is still told by the
        // operation's outcome.
    }
}

void CDB::ClearErrors()
{
    m_errors.clear();
}

CString CDB::sGetErrorMessage() const
{
    return sJoinErrors(true);
}

CString CDB::sGetFailures() const
{
    return sJoinErrors(false);
}

CString CDB::sJoinErrors(bool withTexts) const
{
    CString message;
    // One failure is told once: the engine's failure that several levels
    // of an operation (or its commit and its undo) met is not repeated.
    std::set<std::pair<long, std::string>> told;
    for (const Entry& entry : m_errors)
    {
        try
        {
            const CException* e = entry.exception.get();
            if (auto dao = dynamic_cast<const CDaoException*>(e);
                dao && !told.emplace(dao->lGetErrorCode(), dao->sGetDescription().str()).second)
                continue;
            // The text names what met the failure; without one (or without
            // the texts) the failure stands alone, without a separator.
            CString kind;
            if (!e)
            {
            }
            else if (dynamic_cast<const CMemoryException*>(e))
                kind = "Out-of-memory";
            else if (dynamic_cast<const CFileException*>(e))
                kind = "File exception";
            else if (dynamic_cast<const CArchiveException*>(e))
                kind = "Archive/Serialization exception";
            else if (dynamic_cast<const CNotSupportedException*>(e))
                kind = "Response to request for unsupported service";
            else if (dynamic_cast<const CResourceException*>(e))
                kind = "Windows resource allocation exception";
            else if (auto dao = dynamic_cast<const CDaoException*>(e))
                kind = CString::Formatted("%ld - %s", dao->lGetErrorCode(), dao->sGetDescription());
            const CString text = withTexts || kind.IsEmpty() ? entry.text : CString();
            if (!withTexts && text.IsEmpty() && kind.IsEmpty())
                continue;
            message += text;
            if (!text.IsEmpty() && !kind.IsEmpty())
                message += ": ";
            message += kind + "\n";
        }
        catch (const std::bad_alloc&)
        {
            break; // what fits is shown
        }
    }
    return message;
}

void CDB::ShowErrors(const std::function<void(const CString&)>& messageBox) const
{
    const CString text = sGetErrorMessage();
    if (!text.IsEmpty() && messageBox)
        messageBox(text);
}

// ---------------------------------------------------------------------------
// Transactions

void CDB::KeepCounterLater() noexcept
{
    if (!m_bCounterHandedOut)
        return;
    if (m_strPendingCounterFile == m_strName)
    {
        m_nPendingCounter = std::max(m_nPendingCounter, m_nHighestCounter);
        return;
    }
    try
    {
        m_strPendingCounterFile = m_strName;
        m_nPendingCounter = m_nHighestCounter;
    }
    catch (const std::bad_alloc&)
    {
        // No room for the name: the counter is kept past them only while
        // this connection writes the file again (m_nHighestCounter).
    }
}

void CDB::KeepPendingCounter() noexcept
{
    if (m_strPendingCounterFile.IsEmpty() || m_strPendingCounterFile != m_strName)
        return;
    // Counted as handed out by this connection, whichever connection it was.
    if (!m_bCounterHandedOut || m_nHighestCounter < m_nPendingCounter)
        m_nHighestCounter = m_nPendingCounter;
    m_bCounterHandedOut = true;
    if (bKeepCounter())
        m_strPendingCounterFile.Empty();
}

void CDB::WriteOwnMark() noexcept
{
    if (m_journal != JOURNAL::ROLLBACK || !m_pConnection ||
        sqlite3_txn_state(m_pConnection, "main") != SQLITE_TXN_WRITE)
        return;
    // Drawn from the kernel's random source: another run of this program
    // draws the same mark once in two thousand million.
    std::uint32_t mark = 0;
    while (mark == 0)
    {
        if (::getrandom(&mark, sizeof mark, 0) != static_cast<ssize_t>(sizeof mark))
            mark = static_cast<std::uint32_t>(std::random_device()());
        mark &= 0x7fffffff;
    }
    char pragma[48];
    std::snprintf(pragma, sizeof pragma, "PRAGMA user_version=%u", static_cast<unsigned>(mark));
    bExec(pragma);
}

int CDB::nCommit() noexcept
{
    m_bWaitedOut = false;
    int rc = sqlite3_exec(m_pConnection, "COMMIT", nullptr, nullptr, nullptr);
    // Another program's read keeps the file from taking the commit: the
    // transaction stays open, and the commit is made again after each wait
    // the caller allows (outside the engine, so that the wait may show
    // itself and keep the window drawn).
    for (int attempt = 0; (rc & 0xff) == SQLITE_BUSY && m_busyWait; ++attempt)
    {
        if (!m_busyWait(attempt))
        {
            m_bWaitedOut = true;
            break;
        }
        rc = sqlite3_exec(m_pConnection, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        m_bWaitedOut = false;
    return rc;
}

void CDB::SetBusyWait(std::function<bool(int attempt)> wait)
{
    std::lock_guard operation(m_operationMutex);
    m_busyWait = std::move(wait);
    // A new wait starts with no wait given up; the end of one leaves the
    // answer for the caller to read.
    if (m_busyWait)
        m_bWaitedOut = false;
    // With a wait of the caller's, the engine itself never waits.
    m_bBusyNoWait = static_cast<bool>(m_busyWait);
}

void CDB::RecordEngineError(int rc) noexcept
{
    try
    {
        // A commit refused for what keeps the file from any write says why.
        if (rc == SQLITE_CONSTRAINT_COMMITHOOK && m_commitRefusal && m_pOwnership)
        {
            const std::optional<CDaoException> refused = CFileOwnership::RefusalFailure(
                *std::exchange(m_commitRefusal, std::nullopt), m_pOwnership->sGetFile().str());
            if (refused)
            {
                RecordError(*refused);
                return;
            }
        }
        const CString message = engine::Message(m_pConnection, rc);
        RecordError(CDaoException(engine::JetCode(rc, message), message, "SQLite"));
    }
    catch (const std::bad_alloc&)
    {
        // No room for the text: the failure is still told by the
        // operation's outcome.
    }
}

bool CDB::bKeepCounter() noexcept
{
    if (!m_bCounterHandedOut)
        return true;
    if (!m_pConnection || sqlite3_get_autocommit(m_pConnection))
        return false;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_pConnection,
                                "UPDATE \"_DBOID\" SET \"LastOIDValue\" = max(\"LastOIDValue\", ?) "
                                "WHERE rowid = (SELECT max(rowid) FROM \"_DBOID\") "
                                "AND typeof(\"LastOIDValue\") = 'integer'",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK)
    {
        sqlite3_bind_int64(st, 1, m_nHighestCounter);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return false;
    WriteOwnMark();
    return true;
}

bool CDB::bStoreCounter() noexcept
{
    if (!m_bCounterPending)
        return true;
    if (!bKeepCounter())
        return false;
    m_bCounterPending = false;
    return true;
}

void CDB::CounterTransactionEnded() noexcept
{
    m_bCounterReserved = false;
    m_bCounterPending = false;
}

bool CDB::bInTransaction() const
{
    return m_pConnection && !sqlite3_get_autocommit(m_pConnection);
}

void CDB::BeginTrans()
{
    if (!m_pConnection)
        engine::Throw(JET_INVALID_OPERATION, "The database is not open.");
    // Nothing more of an operation whose transaction the engine has ended.
    CheckStatement();
    // Held until the level's CommitTrans or Rollback: a worker's read of
    // the file (a run resolving a link) waits for the transaction's end.
    LockOperation();
    ++m_nTransactionHolds;
    try
    {
        BeginTransactionLevel();
    }
    catch (...) // the level was not begun: the lock it took goes, the failure passes
    {
        ReleaseTransactionHold();
        throw;
    }
}

void CDB::BeginTransactionLevel()
{
    if (sqlite3_get_autocommit(m_pConnection))
    {
        bRefuseWrites();
        // The transaction belongs to the operation running, or to one of its
        // own: either ends it through that operation.
        const bool own = !m_operation;
        if (own)
            m_operation.emplace(*this);
        if (!m_operation->bBeginTransaction(CDBOperation::TRANSACTION::EXPLICIT, false))
        {
            const int rc = m_operation->nBeginFailure();
            if (own)
                m_operation.reset();
            // Told by the engine's text of that code: the connection's own
            // last message is of the guard set again since.
            engine::Throw(nullptr, rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
        m_nSavepoints = 0;
    }
    const CString sql = CString::Formatted("SAVEPOINT emi_trans_%d", m_nSavepoints);
    const int rc = sqlite3_exec(m_pConnection, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        engine::Throw(m_pConnection, rc);
    ++m_nSavepoints;
}

void CDB::EndExplicitTransaction(bool commit, int& rc) noexcept
{
    if (!m_operation || m_operation->eTransaction() != CDBOperation::TRANSACTION::EXPLICIT)
        return;
    int ended = SQLITE_OK;
    const bool committed = m_operation->EndTransaction(commit && rc == SQLITE_OK, false, ended) ==
                           CDBOperation::OUTCOME::COMMITTED;
    if (rc == SQLITE_OK && !committed && commit)
        rc = ended == SQLITE_OK ? SQLITE_ERROR : ended;
    else if (rc == SQLITE_OK)
        rc = ended;
    // A transaction of its own, outside any operation, has ended with it.
    if (m_nCallDepth == 0 && !m_operation->bPassOpen())
        m_operation.reset();
}

void CDB::CommitTrans()
{
    EndTransactionLevel([this] { CommitLevel(); });
}

void CDB::Rollback()
{
    EndTransactionLevel([this] { RollbackLevel(); });
}

template <class End> void CDB::EndTransactionLevel(End end)
{
    // The level's hold of the operation lock ends with it, however it ends.
    try
    {
        end();
    }
    catch (...) // the hold goes, the failure passes
    {
        ReleaseTransactionHold();
        throw;
    }
    ReleaseTransactionHold();
}

void CDB::CommitLevel()
{
    if (!m_pConnection || m_nSavepoints == 0)
        engine::Throw(JET_INVALID_OPERATION, "No transaction has begun.");
    --m_nSavepoints;
    // Once the engine has ended the transaction (a write that failed), none
    // of it is left to commit: the commit runs nothing and fails at once
    // with that failure.
    const std::exception_ptr ended = EndedFailure();
    int rc = SQLITE_ABORT_ROLLBACK;
    if (!ended)
    {
        const CString sql = CString::Formatted("RELEASE emi_trans_%d", m_nSavepoints);
        rc = sqlite3_exec(m_pConnection, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (m_nSavepoints == 0)
        EndExplicitTransaction(true, rc);
    if (ended)
        std::rethrow_exception(ended);
    // The connection's last message may be the undo's own bookkeeping: the
    // end of the transaction is told by the code of its first failure.
    if (rc != SQLITE_OK)
        engine::Throw(m_nSavepoints == 0 ? nullptr : m_pConnection, rc);
}

void CDB::RollbackLevel()
{
    if (!m_pConnection || m_nSavepoints == 0)
        engine::Throw(JET_INVALID_OPERATION, "No transaction has begun.");
    DropReadAhead();
    --m_nSavepoints;
    // Once the engine has ended the transaction, it has undone all of it:
    // the rollback runs nothing and fails at once with the engine's failure
    // (the one the operation tells), never with one of its own statements.
    const std::exception_ptr ended = EndedFailure();
    int rc = SQLITE_ABORT_ROLLBACK;
    if (!ended)
    {
        const CString sql = CString::Formatted("ROLLBACK TO emi_trans_%d; RELEASE emi_trans_%d",
                                               m_nSavepoints, m_nSavepoints);
        rc = sqlite3_exec(m_pConnection, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // What the undone part made of the schema is gone.
    if (m_operation)
        m_operation->PartUndone();
    if (!ended && rc == SQLITE_OK && !bKeepCounter())
        rc = sqlite3_errcode(m_pConnection);
    if (m_nSavepoints == 0)
        EndExplicitTransaction(false, rc);
    if (ended)
        std::rethrow_exception(ended);
    // The connection's last message may be the undo's own bookkeeping: the
    // end of the transaction is told by the code of its first failure.
    if (rc != SQLITE_OK)
        engine::Throw(m_nSavepoints == 0 ? nullptr : m_pConnection, rc);
}

sqlite3_stmt* CDB::pCachedStatement(const CString& sql)
{
    return CachedEntry(sql).stmt;
}

CDB::CachedStatement& CDB::CachedEntryWithLayout(const CString& sql)
{
    CachedStatement& entry = CachedEntry(sql);
    // A statement the engine prepared again (the schema changed) is asked
    // anew.
    const int reprepares = sqlite3_stmt_status(entry.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (!entry.layout || entry.nReprepares != reprepares)
    {
        entry.layout.reset();
        entry.layout = CRecordset::MakeLayout(entry.stmt);
        entry.nReprepares = reprepares;
    }
    return entry;
}

CDB::CachedStatement& CDB::CachedEntry(const CString& sql)
{
    CheckThread();
    CheckStatement();
    auto it = m_statementCache.find(sql.str());
    if (it != m_statementCache.end())
        return it->second;
    CachedStatement entry;
    entry.stmt = engine::Prepare(m_pConnection, sql, SQLITE_PREPARE_PERSISTENT);
    return m_statementCache.emplace(sql.str(), std::move(entry)).first->second;
}

CDB::TablePlan& CDB::PlanOf(const CString& table)
{
    CheckStatement();
    TablePlan& plan = m_tablePlans[table.str()];
    if (!plan.select)
        plan.select = &CachedEntryWithLayout("SELECT rowid, * FROM " + sQuoteName(table));
    return plan;
}

std::shared_ptr<const CRecordsetLayout> CDB::GetTableLayout(const CString& table)
{
    CheckThread();
    TablePlan& plan = PlanOf(table);
    // Asked anew when the engine prepared the statement again.
    CachedStatement& select = *plan.select;
    if (select.nReprepares != sqlite3_stmt_status(select.stmt, SQLITE_STMTSTATUS_REPREPARE, 0))
    {
        select.layout = CRecordset::MakeLayout(select.stmt);
        select.nReprepares = sqlite3_stmt_status(select.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        plan.insertAll = nullptr;
    }
    return select.layout;
}

std::shared_ptr<const CRecordsetLayout> CDB::FindTableLayout(const CString& table)
{
    CheckThread();
    if (!m_pConnection)
        engine::Throw(JET_INVALID_OPERATION, "The database is not open.");
    CheckStatement();
    // A table with a plan was read before and is still there: a schema
    // change forgets every plan.
    const auto plan = m_tablePlans.find(table.str());
    if (plan == m_tablePlans.end() || !plan->second.select)
    {
        // The engine looks the name up in the schema it holds (read first
        // when needed), as a statement naming the table would, and answers
        // "no such table" without one.
        const int rc = sqlite3_table_column_metadata(m_pConnection, nullptr, table.c_str(), nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc == SQLITE_ERROR &&
            std::strncmp(sqlite3_errmsg(m_pConnection), "no such table", 13) == 0)
            return nullptr;
        if (rc != SQLITE_OK)
            engine::Throw(m_pConnection, rc);
    }
    return GetTableLayout(table);
}

void CDB::InsertRow(const CRecordsetLayout& layout, const std::vector<COleVariant>& values,
                    const std::vector<bool>& set, const std::vector<CDBBlock>& blocks)
{
    const bool all = std::find(set.begin(), set.end(), false) == set.end();
    if (!all)
    {
        DBParams params;
        std::vector<CDBBlock> bound;
        auto block = blocks.begin();
        for (std::size_t c = 0; c < values.size(); ++c)
        {
            if (!set[c])
                continue;
            params.push_back(values[c]);
            if (block != blocks.end() && block->index == static_cast<int>(c))
                bound.push_back({static_cast<int>(params.size()), block->data, block->size});
            if (block != blocks.end() && block->index <= static_cast<int>(c))
                ++block;
        }
        Execute(CRecordset::sInsertText(layout, set), params, bound);
        return;
    }
    CheckThread();
    if (!m_pConnection)
        engine::Throw(JET_INVALID_OPERATION, "The database is not open.");
    DropReadAhead();
    TablePlan& plan = PlanOf(layout.table);
    if (!plan.insertAll)
        plan.insertAll = CachedEntry(CRecordset::sInsertText(layout, set)).stmt;
    sqlite3_stmt* stmt = plan.insertAll;
    // Texts and blocks are bound in place: the bindings go with the reset.
    struct Reset
    {
        sqlite3_stmt* stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    auto block = blocks.begin();
    for (std::size_t c = 0; c < values.size(); ++c)
    {
        const int index = static_cast<int>(c) + 1;
        if (block != blocks.end() && block->index == static_cast<int>(c))
        {
            const int rc = block->size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                                            : sqlite3_bind_blob64(stmt, index, block->data,
                                                                  block->size, SQLITE_STATIC);
            if (rc != SQLITE_OK)
                engine::Throw(m_pConnection, rc);
            ++block;
            continue;
        }
        engine::BindValue(m_pConnection, stmt, index, values[c], false);
    }
    Writing(
        [&]
        {
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                engine::Throw(m_pConnection, rc);
        });
}

long CDB::Execute(const CString& sql, const DBParams& params)
{
    return Execute(sql, params, {});
}

long CDB::Execute(const CString& sql, const DBParams& params, const std::vector<CDBBlock>& blocks)
{
    CheckThread();
    if (!m_pConnection)
        engine::Throw(JET_INVALID_OPERATION, "The database is not open.");
    CheckStatement();
    // Row statements are kept prepared; definitions run once.
    const std::string& text = sql.str();
    const size_t start = text.find_first_not_of(" \t\r\n\v\f");
    auto startsWith = [&](const char* word)
    {
        return start != std::string::npos && text.size() - start >= 6 &&
               strncasecmp(text.c_str() + start, word, 6) == 0;
    };
    const bool select = startsWith("SELECT");
    const bool rows =
        select || startsWith("INSERT") || startsWith("UPDATE") || startsWith("DELETE");
    const bool autocommit = sqlite3_get_autocommit(m_pConnection) != 0;
    if (!select)
    {
        DropReadAhead();
        if (autocommit)
            bRefuseWrites();
    }
    if (!rows)
    {
        // The schema may change: an undone transaction forgets what was
        // made of it.
        m_tablePlans.clear();
        if (m_operation)
            m_operation->SchemaChanged();
    }
    std::unique_ptr<engine::Statement> st =
        rows ? std::make_unique<engine::Statement>(*this, sql)
             : std::make_unique<engine::Statement>(m_pConnection, sql);
    // The statement is reset (or finalized) and its bindings cleared before
    // this returns: the values need not be copied.
    st->Bind(params, false);
    for (const CDBBlock& block : blocks)
    {
        const int rc = block.size == 0 ? sqlite3_bind_zeroblob(st->get(), block.index, 0)
                                       : sqlite3_bind_blob64(st->get(), block.index, block.data,
                                                             block.size, SQLITE_STATIC);
        if (rc != SQLITE_OK)
            engine::Throw(m_pConnection, rc);
    }
    const auto run = [&]
    {
        while (st->Step())
        {
        }
    };
    if (select)
        run();
    else
        Writing(run);
    st.reset();
    return sqlite3_changes(m_pConnection);
}
