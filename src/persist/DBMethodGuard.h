#pragma once
// CDBMethodGuard: made at the start of every database operation. It holds
// the database's operation lock (so one thread at a time runs operations on
// a file), raises the CDB's call depth and lowers it again on every way out.
// The outermost guard also opens the operation's transaction and pass and,
// when the operation leaves by an exception, rolls it back and drops the
// errors recorded so far (they belong to the failed operation, not to the
// next one). A reading operation opens a deferred transaction, so it does
// not wait behind another program's writer.

#include "platform/String.h"

class CDB;

class CDBMethodGuard
{
public:
    enum KIND
    {
        WRITE, // may write: the transaction takes the write lock at once
        READ   // only reads: a deferred transaction
    };
    CDBMethodGuard(CDB* db, const CString& label, KIND kind = WRITE);
    ~CDBMethodGuard();
    CDBMethodGuard(const CDBMethodGuard&) = delete;
    CDBMethodGuard& operator=(const CDBMethodGuard&) = delete;

private:
    CDB* m_pDB;
    int m_nUncaught;
};
