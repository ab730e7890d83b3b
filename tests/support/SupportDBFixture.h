#pragma once
// Shared by the support tests: a fresh database file a test (TempDatabase),
// saving an object as the file's root with its identifiers cleared and
// marked saved, and the numbered texts the persistence layer records.

#include "platform/ResourceStrings.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class SupportDBFixture : public ::testing::Test, public TempDatabase
{
protected:
    void SetUp() override
    {
        static const std::map<unsigned, const char*> texts = {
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
    void TearDown() override { resource_strings::SetLoader({}); }

    // Creates the file and saves obj into it as its root, as a test is saved.
    void SaveNew(CPersists& obj) { TempDatabase::SaveNew(obj, true, true); }
};
