#pragma once
// Test doubles and a fixture for tests of the test document: a storable step
// for sequences, a temporary folder for test and library files
// (TempDatabase; the test file is m_path), the English texts, an application
// object and recorded user messages.

#include "NodeHelpers.h"
#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "platform/ResourceStrings.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/TempDatabase.h"
#include "toolwell/MessageFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A step that does nothing, stored and re-created by its class name.
class CStoredStep : public CProcess
{
    DECLARE_DYNCREATE(CStoredStep)

public:
    static constexpr WORD CLASS_ID = 941;

    explicit CStoredStep(bool basePart = false) : CProcess(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    explicit CStoredStep(const char* name) : CStoredStep(false) { SetName(name); }
    WORD wGetClassID() const override { return CLASS_ID; }
    void Start() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
};

class SessionFixture : public ::testing::Test, public TempDatabase
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Saves the test into a new file as the application does: identifiers
    // cleared, saved with release and force, made the root.
    static void SaveTestAs(CSession& test, CDB& db, const CString& path)
    {
        db.Create(path, true);
        test.SavingTest(true);
        test.ClearOIDs();
        test.Save(&db, true, true);
        db.SetRootOID(test.GetOID());
        db.FinishCreate();
        test.SavingTest(false);
    }

    // Opens a test file in the application's order; null (after message
    // 4922) when another user holds the test. The database is kept in db.
    std::unique_ptr<CSession> OpenTest(const CString& path, std::unique_ptr<CDB>& db,
                                       CMeasurementResources* resources = nullptr)
    {
        db = std::make_unique<CDB>();
        db->Open(path);
        auto test = std::make_unique<CSession>(false);
        test->SetInMemory(false);
        test->SetResources(resources);
        test->pGetUndoMgr()->SetStackCapacity(10);
        test->SetOID(db->GetRootOID());
        test->Restore(db.get(), true, false);
        if (!test->IsLocked(db.get()))
        {
            ErrorMessage(4922);
            test.reset();
            db.reset();
        }
        return test;
    }

    CFakeApplication m_app;
    CRecordingUserMessages m_messages;
};
