// What a run borrows from the test: interactive processes replaced while a
// run executes them, the interactive process given back on every way a run
// ends, and saving the test while a run's worker inserts signals.

#include "RunFixture.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/TestSetup.h"
#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/Exception.h"
#include "testsupport/TempDatabase.h"

#include <functional>
#include <stdexcept>

namespace
{

using SetProcessFn = void (CSession::*)(CProcess*);

// A run's interactive roles: the setter and the run selection that makes the
// process of that role the sequence's interactive process.
struct Role
{
    const char* name;
    SetProcessFn set;
    const char* selection;
};
const Role ROLES[] = {{"measure", &CSession::SetInteractiveMeasure, "Measure"},
                      {"sweep", &CSession::SetInteractiveCompositeSweep, "Sweep"}};

class RunLifetime : public RunFixture
{
protected:
    // A process of the test in that role, selected for the next run.
    CScriptedProcess* pInteractive(const Role& role, const char* name, bool* destroyed = nullptr)
    {
        auto* process = new CScriptedProcess(name, m_log, 3);
        process->m_pDestroyed = destroyed;
        std::invoke(role.set, *m_pSession, process);
        m_pSession->SetActiveRunSel(role.selection);
        return process;
    }

    // The last status the views saw.
    std::string LastStatus() const
    {
        auto statuses = Statuses();
        return statuses.empty() ? std::string() : statuses.back().text;
    }

    CEvent& Halted() { return m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED); }
};
} // namespace

TEST_F(RunLifetime, ReplacedInteractiveProcessLivesUntilTheRunThatExecutesItHasEnded)
{
    enum WHEN
    {
        IDLE,
        RUNNING,
        PAUSED
    };
    struct Case
    {
        const char* name;
        WHEN when;
    } cases[] = {{"between runs", IDLE}, {"while it runs", RUNNING}, {"while paused", PAUSED}};
    size_t nRuns = 0;
    for (const Role& role : ROLES)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(role.name) + ", " + c.name);
            NewSession();
            Watch();
            m_log.Clear();
            bool oldDestroyed = false;
            CScriptedProcess* old = pInteractive(role, "Old", &oldDestroyed);
            ASSERT_EQ(m_pSession->pGetInteractiveProcess(), old);
            CScriptedProcess::Gate atSegment1{1, CEvent(), CEvent()};
            old->m_gates.push_back(&atSegment1);
            auto replace = [&] { return pInteractive(role, "New"); };

            CScriptedProcess* fresh = nullptr;
            if (c.when == IDLE)
            {
                fresh = replace();
                EXPECT_TRUE(oldDestroyed);
            }
            else
            {
                Halted().Reset();
                m_pSession->Start();
                ASSERT_TRUE(atSegment1.reached.Wait(std::chrono::seconds(60)));
                if (c.when == PAUSED)
                {
                    m_pSession->Pause();
                    atSegment1.open.Set();
                    ASSERT_TRUE(Halted().Wait(std::chrono::seconds(60)));
                }
                fresh = replace();
                // The run still executes the old process.
                EXPECT_FALSE(oldDestroyed);
                EXPECT_EQ(m_pSequence->pGetCurrentProcess(), old);
                if (c.when == PAUSED)
                    m_pSession->Start(); // resumes the old process
                else
                    atSegment1.open.Set();
                ASSERT_TRUE(bWaitForRunEnds(++nRuns));
                EXPECT_EQ(LastStatus(), "Done");
                m_pSequence->StopAndWait();
                EXPECT_TRUE(oldDestroyed);
                EXPECT_EQ(m_log.Get().back(), "Old end");
            }

            // The sequence runs the test's new process of that role.
            EXPECT_EQ(m_pSession->pGetInteractiveProcess(), fresh);
            m_log.Clear();
            m_pSession->Start();
            ASSERT_TRUE(bWaitForRunEnds(++nRuns));
            m_pSequence->StopAndWait();
            EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"New start", "New end"}));
            EXPECT_EQ(LastStatus(), "Done");
        }
}

TEST_F(RunLifetime, InteractiveRunGivesItsProcessBackOnEveryEnd)
{
    struct Case
    {
        const char* name;
        bool bStop;
        std::function<void()> fail;
        std::string last;
    } cases[] = {
        {"ends", false, nullptr, "Done"},
        {"stopped", true, nullptr, "Execution stopped by user."},
        {"database failure", false, [] { throw CEMCException("Disk gone"); },
         "Execution aborted due to error."},
        {"resources missing", false, [] { throw CUserException(); },
         "Execution aborted due to error."},
        {"other failure", false, [] { throw std::runtime_error("odd"); },
         "Execution aborted due to error."},
    };
    size_t nRuns = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewSession();
        Watch();
        CScriptedProcess* process = pInteractive(ROLES[0], "Measure");
        CScriptedProcess::Gate atSegment1{1, CEvent(), CEvent()};
        if (c.bStop)
            process->m_gates.push_back(&atSegment1);
        process->m_nThrowAfter = 1;
        process->m_throwAfter = c.fail;

        m_pSession->Start();
        if (c.bStop)
        {
            ASSERT_TRUE(atSegment1.reached.Wait(std::chrono::seconds(60)));
            m_pSession->Stop();
            atSegment1.open.Set();
        }
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        EXPECT_EQ(LastStatus(), c.last);
        EXPECT_EQ(process->m_pParentSeen, m_pSequence);
        EXPECT_TRUE(process->m_bInteractiveSeen);
        // Given back before the run was declared over.
        EXPECT_EQ(process->pGetParent(), nullptr);
        EXPECT_FALSE(process->bGetInteractive());
        EXPECT_EQ(m_pSequence->pGetCurrentProcess(), nullptr);

        // A new sequence replaces the one that ran: its steps run, and so
        // does the interactive process under it.
        auto* next = new CSequence(false);
        m_pSession->SetSequence(next);
        m_pSequence = next;
        pAddProcess("Next", 1);
        m_pSession->SetActiveRunSel("Test Sequence");
        process->m_gates.clear();
        process->m_throwAfter = nullptr;
        m_log.Clear();
        m_pSession->Start();
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        EXPECT_EQ(LastStatus(), "Done");
        m_pSession->SetActiveRunSel("Measure");
        m_pSession->Start();
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        m_pSequence->StopAndWait();
        EXPECT_EQ(LastStatus(), "Done");
        EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"Next start", "Next end", "Measure start",
                                                         "Measure end"}));
        EXPECT_EQ(process->m_pParentSeen, next);
        EXPECT_EQ(process->pGetParent(), nullptr);
    }
}

namespace
{
class RunSave : public RunFixture, public TempDatabase
{
protected:
    // An interactive process, not the test's, that inserts one signal into
    // the test in each segment until it is stopped; it says when it has
    // inserted five.
    void StartInserting()
    {
        m_pInserter = std::make_unique<CScriptedProcess>("Inserter", m_log);
        m_pInserter->m_bEndless = true;
        m_pInserter->m_eachSegment = [this](int i)
        {
            m_pSession->Insert(new CSignal(30e6 + 1e3 * i, -50.0f));
            if (i == 5)
                m_fiveInserted.Set();
        };
        m_pSession->SetInteractiveProcess(m_pInserter.get());
        m_pSession->Start();
        ASSERT_TRUE(m_fiveInserted.Wait(std::chrono::seconds(60)));
    }

    size_t nSignals() const { return m_pSession->pGetSignalList()->size(); }

    // Saves the whole test again (forced, as the application saves); the
    // text of the CEMCException that the save threw, "" when it saved.
    std::string SaveAgain(CDB& db)
    {
        try
        {
            m_pSession->Save(&db, true, true);
            return "";
        }
        catch (const CEMCException& e)
        {
            return e.sGetMessage().str();
        }
    }

    // The number of signals of the test in the file.
    static size_t nSignalsInFile(const CString& path)
    {
        CDB db;
        db.Open(path);
        CSession test(false);
        test.SetInMemory(false);
        test.SetOID(db.GetRootOID());
        test.Restore(&db, false, false);
        return test.pGetSignalList()->size();
    }

    std::unique_ptr<CScriptedProcess> m_pInserter;
    CEvent m_fiveInserted;
};
} // namespace

TEST_F(RunSave, SaveIsRefusedWhileTheWorkerInsertsAndHoldsAPausedRun)
{
    enum WHEN
    {
        RUNNING,
        PAUSED,
        RESUMED,
        ENDED
    };
    struct Case
    {
        const char* name;
        WHEN when;
        bool bSaved;
    } cases[] = {{"running", RUNNING, false},
                 {"paused", PAUSED, true},
                 {"just resumed", RESUMED, false},
                 {"after the run", ENDED, true}};
    size_t nRuns = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewSession();
        m_pSession->Insert(new CSignal(10e6, -40.0f));
        const CString path = (m_dir / (std::string(c.name) + ".tdb")).string().c_str();
        CDB db;
        db.Create(path, true);
        m_pSession->ClearOIDs();
        m_pSession->Save(&db, true, true);
        db.SetRootOID(m_pSession->GetOID());
        db.FinishCreate();
        ASSERT_EQ(nSignalsInFile(path), 1u);

        m_pausedShown.Reset();
        StartInserting();
        if (c.when == PAUSED || c.when == RESUMED)
        {
            // As the application: saving is offered once "Paused" is shown.
            m_pSession->Pause();
            ASSERT_TRUE(m_pausedShown.Wait(std::chrono::seconds(60)));
            if (c.when == RESUMED)
                m_pSession->Start();
        }
        if (c.when == ENDED)
        {
            m_pSession->Stop();
            ASSERT_TRUE(bWaitForRunEnds(nRuns + 1));
        }

        const size_t nAtSave = c.when == PAUSED || c.when == ENDED ? nSignals() : 0;
        const std::string refusal = SaveAgain(db);
        if (c.bSaved)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal, "The test is already running.");
        // A setup takes the run's own sequence and processes: not under any run.
        if (c.when != ENDED)
        {
            CTestSetup setup(false);
            EXPECT_THROW(m_pSession->SaveTestSetup(&setup), CEMCException);
        }

        // The paused run goes on inserting after the save, then ends.
        if (c.when != ENDED)
        {
            if (c.when == PAUSED)
                m_pSession->Start();
            m_pSession->Stop();
        }
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        m_pSequence->StopAndWait();

        if (c.bSaved)
        {
            EXPECT_GT(nAtSave, 6u);
            EXPECT_EQ(nSignalsInFile(path), nAtSave);
        }
        else
            EXPECT_EQ(nSignalsInFile(path), 1u);
        DeleteSession(); // before the database it was saved to
    }
}
