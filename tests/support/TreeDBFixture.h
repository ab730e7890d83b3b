#pragma once
// A fresh database file for each test (TempDatabase) and the numbered texts
// the tree and the persistence layer use.

#include "platform/ResourceStrings.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class TreeDBFixture : public ::testing::Test, public TempDatabase
{
protected:
    void SetUp() override { InstallTexts(); }
    void TearDown() override { resource_strings::SetLoader({}); }

    static void InstallTexts()
    {
        static const std::map<unsigned, const char*> texts = {
            {363, "Copy of %1"},
            {364, "Copy (%1) of %2"},
            {6014, "Unable to create object of class %1"},
            {6015, "Cannot restore object with invalid OID"},
            {6016, "Ignoring objects with invalid OID"},
        };
        resource_strings::SetLoader(
            [](unsigned id) -> std::optional<CString>
            {
                auto it = texts.find(id);
                if (it == texts.end())
                    return std::nullopt;
                return CString(it->second);
            });
    }

    // Creates the file and saves obj into it as its root, marked saved.
    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, false, true); }

    // Reads the file's root into obj; the text of a CEMCException, if any.
    std::string Load(CPersists& obj, bool shallow = false)
    {
        return TempDatabase::Load(obj, COID(), false, shallow);
    }
};
