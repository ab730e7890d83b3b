#pragma once
// CDBMethodGuard: made at the start of every database operation. It raises
// the CDB's call depth and lowers it again on every way out. The outermost
// guard also opens the operation's transaction and, when the operation
// leaves by an exception, rolls it back and drops the errors recorded so far
// (they belong to the failed operation, not to the next one).

#include "platform/String.h"

class CDB;

class CDBMethodGuard
{
public:
    CDBMethodGuard(CDB* db, const CString& label);
    ~CDBMethodGuard();
    CDBMethodGuard(const CDBMethodGuard&) = delete;
    CDBMethodGuard& operator=(const CDBMethodGuard&) = delete;

private:
    CDB* m_pDB;
    int m_nUncaught;
};
