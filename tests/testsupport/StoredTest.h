#pragma once
// The test a file holds, read straight from the file without the program,
// without its locks and without changing the file's journal, to check what a
// save wrote. Header-only.

#include "ordovan/Session.h"
#include "persist/DB.h"

#include <memory>
#include <string>

inline std::unique_ptr<CSession> pStoredTest(const std::string& path)
{
    CDB db(CDB::JOURNAL::AS_IS);
    db.Open(path);
    auto test = std::make_unique<CSession>(false);
    test->SetInMemory(false);
    test->SetOID(db.GetRootOID());
    test->Restore(&db, false, false);
    db.Close();
    return test;
}
