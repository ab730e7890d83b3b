#pragma once
// Shared by the keyed-collection and settings tests of support and ordovan:
// the English texts (link lexicon) and a fresh database file a test
// (TempDatabase), saving an object as the file's root with its identifiers
// cleared.

#include "lexicon/Lexicon.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <string>

class KeyedDBFixture : public ::testing::Test, public TempDatabase
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Creates the file and saves obj into it as its root.
    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, true, false); }

    // Reads the file's root into obj, marked not in memory first unless
    // inMemory. Returns the text of the CEMCException thrown, if any.
    std::string Load(CPersists& obj, bool inMemory = false)
    {
        return TempDatabase::Load(obj, COID(), inMemory);
    }
};
