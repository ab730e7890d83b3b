#pragma once
// A fresh database file a test (TempDatabase), and reading an object back
// under its own identifier.

#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

class MeasureDBFixture : public ::testing::Test, public TempDatabase
{
protected:
    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, false, false); }

    // Reads obj (which has its OID) from the file; not in memory first
    // unless keepFlags.
    void Restore(CPersists& obj, bool keepFlags = false)
    {
        CDB db;
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        if (!keepFlags)
            obj.SetInMemory(false);
        obj.Restore(&db, false, false);
    }
};
