// The main window's hand-over of the active path's receiver, against the
// simulated receiver's call recording and the messages shown.

#include "mainapp/ReceiverHandback.h"
#include "devices/LibraryFixture.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/TestResourceFolder.h"
#include "mainapp/MainAppTexts.h"
#include "ordovan/Process.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "support/TuneSettings.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/RecordingTarget.h"
#include "toolwell/AppAccess.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace
{
// The operations of the hand-over, as the main window calls them.
using Operation = std::function<void(CReceiverHandback&, CSession*)>;
const Operation LOCAL = [](CReceiverHandback& h, CSession* t) { h.OnReceiverLocal(t); };
const Operation REMOTE = [](CReceiverHandback& h, CSession* t) { h.OnReceiverRemote(t); };
const Operation LIMITS = [](CReceiverHandback& h, CSession* t) { h.SendLimitsAndCorrections(t); };
} // namespace

class ReceiverHandbackTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        m_pReceiver = AddReceiver("Rx");
        m_pReceiver->SetModel("ZR-Z2203R");
        m_pReceiver->SetLibrary("other.dll");
        CSignalPath* path = AddPath("Bench", {Link(m_pReceiver)});
        auto* paths = new CTestResourceFolder;
        paths->SetName("Signal Paths");
        paths->AddSubNode(Link(path));
        m_test.SetPaths(paths);
        m_test.SetResources(&m_root);
        m_app.m_pMainWnd = &m_main;
        m_app.m_pSession = &m_test;
        SetApp(&m_app);
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);
    }
    void TearDown() override
    {
        m_pReceiver->Release();
        SetApp(nullptr);
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        LibraryFixture::TearDown();
    }

    // The receiver commands since the last look, connection calls left out.
    std::vector<std::string> Calls()
    {
        static const char* const quiet[] = {"LogEventMsg", "SystemControl", "Initialize", "Cleanup",
                                            "VerifyHardwareModel"};
        std::vector<std::string> calls;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (std::none_of(std::begin(quiet), std::end(quiet),
                             [&](const char* q) { return call.sOperation == q; }))
                calls.push_back(
                    (call.sOperation + (call.sArguments.IsEmpty() ? "" : " ") + call.sArguments)
                        .str());
        m_pControl->ClearRecordedCalls();
        return calls;
    }
    // The numbers of the messages shown since the last look.
    std::vector<unsigned int> ShownIds()
    {
        const std::vector<unsigned int> all = m_messages.GetIds();
        std::vector<unsigned int> ids(all.begin() + static_cast<long>(m_nSeen), all.end());
        m_nSeen = all.size();
        return ids;
    }
    bool bReceiverIsFree() { return LibraryFixture::bReceiverIsFree(*m_pReceiver); }
    // Whether a kept hand-back is made, from the event loop, and lets the
    // receiver go.
    bool bKeptHandbackMade()
    {
        return bEventually(
            [&]
            {
                QCoreApplication::processEvents();
                return !m_handback.bHandbackPending() && !m_pReceiver->IsConnected();
            },
            std::chrono::seconds(10));
    }

    // The test's limit lines: a line for each name, a link to nothing for "?".
    void SetLimitLines(const std::vector<const char*>& names)
    {
        auto* folder = new CTestResourceFolder;
        folder->SetName("Limit Lines");
        for (const char* name : names)
        {
            if (std::string(name) == "?")
            {
                auto* ghost = new CProxyNode;
                ghost->SetName("Ghost");
                folder->AddSubNode(ghost);
                continue;
            }
            auto* line = new CLimitLine(name, name, INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                        FREQ_MHZ, AMP_DBM, 0);
            line->Insert(CSegment(30, -50.0f, 230, -50.0f));
            folder->AddSubNode(line);
        }
        m_test.SetLimitLines(folder);
    }

    CEMIReceiver* m_pReceiver = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
    CFakeApplication m_app;
    CFakeMainWindow m_main;
    CSession m_test;
    CReceiverHandback m_handback;
    size_t m_nSeen = 0;
};

TEST_F(ReceiverHandbackTest, AnErrorEndedRunSilencesOneLocalCommandOnly)
{
    m_test.SetPaths(new CTestResourceFolder);
    m_handback.OnReceiverLocalRequest(&m_test, true);
    EXPECT_TRUE(ShownIds().empty());
    EXPECT_FALSE(m_handback.bGetRunEndedInError());

    m_handback.OnReceiverLocal(&m_test);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].first, 11009u);
    EXPECT_EQ(Shown()[0].second.rfind(" Signal path not found!", 0), 0u);
}

TEST_F(ReceiverHandbackTest, LocalLoadsLimitsAndCorrectionsThenChoosesTheBusCommandByLibrary)
{
    SetLimitLines({"Class A"});
    struct Case
    {
        const char* library;
        std::vector<unsigned int> shown; // no bus library is configured here
    };
    const Case cases[] = {{"other.dll", {}}, {"pnzrvisa32.dll", {4913}}, {"nivisa32.dll", {4914}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.library);
        m_pReceiver->SetLibrary(c.library);
        Calls();
        m_handback.OnReceiverLocal(&m_test);
        const std::vector<std::string> calls = Calls();
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s)
                                { return s.rfind("SendLimitLine", 0) == 0; }),
                  1);
        EXPECT_EQ(
            std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"SetMarker 1", "SetCorrection 1", "SetContinuousSweep 1"}));
        EXPECT_EQ(ShownIds(), c.shown);
        EXPECT_TRUE(bReceiverIsFree());
        EXPECT_FALSE(m_pReceiver->IsConnected());
    }
}

TEST_F(ReceiverHandbackTest, SimulatedReceiverIsSentNothingLocallyOrRemotely)
{
    m_pReceiver->SetModel(CReceiverHandback::SIMULATOR_MODEL);
    SetLimitLines({"Class A"});
    for (const Operation& operation : {LOCAL, REMOTE})
    {
        Calls();
        operation(m_handback, &m_test);
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(ShownIds().empty());
        EXPECT_TRUE(bReceiverIsFree());
    }
}

TEST_F(ReceiverHandbackTest, RemoteSwitchesTheReceiversOwnCorrectionOff)
{
    m_handback.OnReceiverRemote(&m_test);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping cookie=1", "SetCorrection 0"}));
    EXPECT_TRUE(ShownIds().empty());
    EXPECT_TRUE(bReceiverIsFree());
    EXPECT_FALSE(m_pReceiver->IsConnected());
}

// A run's hand-back request that arrives while a call of this thread waits
// for the receiver (a sheet reading it just after the run; the wait delivers
// the thread's messages) leaves the receiver to that call: nothing is sent
// and the connection stays. The request is kept: once the call has ended and
// the sheet is left without touching the receiver again (Cancel), the event
// loop makes it, once: limit lines, marker, correction and continuous sweep,
// the bus command going local, the receiver let go (the simulated receiver
// is only let go).
TEST_F(ReceiverHandbackTest, ARequestArrivingInAReceiverCallsWaitIsMadeOnceWhenTheCallHasEnded)
{
    SetLimitLines({"Class A"});
    m_pReceiver->SetLibrary(CReceiverHandback::TRUMO_LIBRARY);
    for (const char* model : {"ZR-Z2203R", CReceiverHandback::SIMULATOR_MODEL})
    {
        SCOPED_TRACE(model);
        const bool simulated = std::string(model) == CReceiverHandback::SIMULATOR_MODEL;
        m_pReceiver->SetModel(model);
        // The sweep's completion never comes: its wait delivers the window's
        // messages until the second one ends it.
        ASSERT_TRUE(m_pControl->SetLostCompletion("Sweep"));
        constexpr UINT END_WAIT = WM_RECEIVER_LOCAL + 1;
        std::vector<std::string> sentMeanwhile{"(no request)"};
        bool connectedMeanwhile = false;
        CRecordingTarget window;
        window.SetHandler(
            [&](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == END_WAIT)
                {
                    m_pReceiver->SignalAbort();
                    return 0;
                }
                Calls();
                m_handback.OnReceiverLocalRequest(&m_test, lParam != 0);
                sentMeanwhile = Calls();
                connectedMeanwhile = m_pReceiver->bConnectedHere();
                return 0;
            });
        // The sheet's call, under a form's hold.
        CObject sheet;
        std::optional<CReceiverRequestHold> call(std::in_place, *m_pReceiver, &sheet);
        ASSERT_TRUE(m_pReceiver->SystemControl(-1, true));
        ASSERT_TRUE(window.PostMessage(WM_RECEIVER_LOCAL, 0, 0));
        ASSERT_TRUE(window.PostMessage(END_WAIT, 0, 0));
        EXPECT_TRUE(m_pReceiver->Sweep());
        EXPECT_EQ(sentMeanwhile, std::vector<std::string>{});
        EXPECT_TRUE(connectedMeanwhile);
        EXPECT_TRUE(m_pReceiver->bConnectedHere());
        EXPECT_TRUE(ShownIds().empty());
        m_pControl->ClearFaults();

        // The sheet is cancelled: its handler has returned to the event loop.
        call.reset();
        EXPECT_TRUE(m_handback.bHandbackPending());
        ASSERT_TRUE(bKeptHandbackMade());
        const std::vector<std::string> handedBack = Calls();
        const std::vector<std::string> limits = {"SetMarker 1", "SetCorrection 1",
                                                 "SetContinuousSweep 1"};
        if (simulated)
            EXPECT_TRUE(handedBack.empty());
        else
        {
            ASSERT_GE(handedBack.size(), 4u);
            EXPECT_EQ(std::count_if(handedBack.begin(), handedBack.end(),
                                    [](const std::string& call)
                                    { return call.rfind("SendLimitLine", 0) == 0; }),
                      1);
            EXPECT_EQ(std::vector<std::string>(handedBack.end() - 3, handedBack.end()), limits);
        }
        // Local(ZRIB): the bus command went out, and failed without a bus.
        EXPECT_EQ(ShownIds(),
                  simulated ? std::vector<unsigned int>{} : std::vector<unsigned int>{4913});
        EXPECT_TRUE(bReceiverIsFree());

        // Nothing more comes of it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(ShownIds().empty());
    }
}

// A kept request whose receiver call fails (the receiver refuses the first
// command of the limits it is sent): made from the event loop, the failure
// is told once, as on the message road, and goes no further; the receiver is
// given back and let go, and nothing more comes of the request.
TEST_F(ReceiverHandbackTest, AKeptRequestWhoseReceiverCallFailsIsToldOnceAndGoesNoFurther)
{
    SetLimitLines({"Class A"});
    ASSERT_TRUE(m_pControl->SetLostCompletion("Sweep"));
    constexpr UINT END_WAIT = WM_RECEIVER_LOCAL + 1;
    CRecordingTarget window;
    window.SetHandler(
        [&](UINT message, WPARAM, LPARAM lParam)
        {
            if (message == END_WAIT)
                m_pReceiver->SignalAbort();
            else
                m_handback.OnReceiverLocalRequest(&m_test, lParam != 0);
            return 0;
        });
    {
        // The sheet's call, under a form's hold.
        CObject sheet;
        const CReceiverRequestHold call(*m_pReceiver, &sheet);
        ASSERT_TRUE(m_pReceiver->SystemControl(-1, true));
        ASSERT_TRUE(window.PostMessage(WM_RECEIVER_LOCAL, 0, 0));
        ASSERT_TRUE(window.PostMessage(END_WAIT, 0, 0));
        EXPECT_TRUE(m_pReceiver->Sweep());
    }
    m_pControl->ClearFaults();
    ASSERT_TRUE(m_handback.bHandbackPending());
    ASSERT_TRUE(m_pControl->SetFailure("SetMarker", RCV_E_FAIL));

    bool made = false;
    EXPECT_NO_THROW(made = bKeptHandbackMade());
    EXPECT_TRUE(made);
    EXPECT_EQ(ShownIds(), std::vector<unsigned int>{4816});
    EXPECT_TRUE(bReceiverIsFree());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownIds().empty());
    EXPECT_FALSE(m_handback.bHandbackPending());
}

// The run's request arrives while another operation of the window holds the
// receiver and waits for it: a tune from the signal list, whose connect waits
// for the instrument's initialisation. The operation keeps the receiver to
// its end (no other thread can take it meanwhile, and the request sends
// nothing); then the receiver is free for any thread, and the kept request
// hands it back once.
TEST_F(ReceiverHandbackTest, ARequestInAnotherOperationsWaitLeavesItTheReceiverAndIsMadeAfterIt)
{
    CTuneSettings tune(m_test.GetTuneSettings());
    tune.m_lTune = 1;
    m_test.SetTuneSettings(tune);
    ASSERT_TRUE(m_pControl->SetLostCompletion("Initialize"));
    constexpr UINT END_WAIT = WM_RECEIVER_LOCAL + 1;
    std::vector<std::string> sentMeanwhile{"(no request)"};
    std::optional<bool> keptMeanwhile, freeMeanwhile;
    // The connect's handshake with the asset event thread waits delivering
    // messages too, before Initialize is sent; the wait that the abort ends
    // is the one for Initialize's completion, so the abort waits for it.
    bool initializeSent = false;
    const auto noteInitialize = [&]
    {
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            initializeSent = initializeSent || call.sOperation == "Initialize";
    };
    CRecordingTarget window;
    window.SetHandler(
        [&](UINT message, WPARAM, LPARAM lParam)
        {
            noteInitialize();
            if (message == END_WAIT)
            {
                if (initializeSent)
                    m_pReceiver->SignalAbort();
                else
                    window.PostMessage(END_WAIT, 0, 0);
                return 0;
            }
            Calls();
            m_handback.OnReceiverLocalRequest(&m_test, lParam != 0);
            sentMeanwhile = Calls();
            keptMeanwhile = m_pReceiver->bControlledHere();
            freeMeanwhile = bReceiverIsFree();
            return 0;
        });
    ASSERT_TRUE(window.PostMessage(WM_RECEIVER_LOCAL, 0, 0));
    ASSERT_TRUE(window.PostMessage(END_WAIT, 0, 0));
    m_test.TuneReceiver(30e6, 40e6);
    m_pControl->ClearFaults();
    EXPECT_EQ(sentMeanwhile, std::vector<std::string>{});
    EXPECT_EQ(keptMeanwhile, true);
    EXPECT_EQ(freeMeanwhile, false);
    const std::vector<std::string> tuned = Calls();
    EXPECT_NE(std::find(tuned.begin(), tuned.end(), "Tune 30000000 40000000"), tuned.end())
        << ::testing::PrintToString(tuned);
    EXPECT_TRUE(bReceiverIsFree());
    EXPECT_TRUE(ShownIds().empty());

    EXPECT_TRUE(m_handback.bHandbackPending());
    ASSERT_TRUE(bKeptHandbackMade());
    const std::vector<std::string> handedBack = Calls();
    ASSERT_GE(handedBack.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(handedBack.end() - 3, handedBack.end()),
              (std::vector<std::string>{"SetMarker 1", "SetCorrection 1", "SetContinuousSweep 1"}));
    EXPECT_TRUE(bReceiverIsFree());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(ShownIds().empty());
}

TEST_F(ReceiverHandbackTest, AtMostTwoLimitLinesGoOutAndAnUnknownNameKeepsItsSlot)
{
    struct Case
    {
        std::vector<const char*> lines;
        std::vector<std::string> slots;
    };
    const Case cases[] = {
        {{"Class A", "Class B", "Class C"}, {"index=1", "index=2"}},
        {{"?", "Class B", "Class C"}, {"index=2"}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SetLimitLines(c.lines);
        Calls();
        m_handback.SendLimitsAndCorrections(&m_test);
        std::vector<std::string> slots;
        for (const std::string& call : Calls())
            if (call.rfind("SendLimitLine", 0) == 0)
                slots.push_back(call.substr(call.rfind(' ') + 1));
        EXPECT_EQ(slots, c.slots) << c.lines.size();
        EXPECT_TRUE(bReceiverIsFree());
    }
}

TEST_F(ReceiverHandbackTest, AReceiverHeldByARunIsLeftAlone)
{
    CObject run;
    CHeadlessLoop holder;
    ASSERT_EQ(holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, true, 0); }),
              &run);
    for (const Operation& operation : {LOCAL, REMOTE})
    {
        Calls();
        operation(m_handback, &m_test);
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(ShownIds().empty());
        EXPECT_FALSE(bReceiverIsFree());
    }
    holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, false, 0); });
    EXPECT_TRUE(bReceiverIsFree());
}

// A sequence whose run is active until it is let go, with no step; with
// bPause its worker waits halted in a pause meanwhile.
class CHeldSequence : public CSequence
{
public:
    explicit CHeldSequence(bool bPause) : m_bPause(bPause) {}
    CEvent m_waiting{true};
    CEvent m_go{true};

protected:
    void RunSequence() override
    {
        {
            std::optional<CPausedWorker> paused;
            if (m_bPause)
                paused.emplace();
            m_waiting.Set();
            m_go.Wait();
        }
        CSequence::RunSequence();
    }

private:
    bool m_bPause;
};

// While a run of the test works its worker owns the receiver, before it has
// claimed it too (a hand-back whose request arrives after a new run began):
// nothing is sent to the receiver, not even a connection. A run halted in a
// pause hands it over as when no run is active.
TEST_F(ReceiverHandbackTest, AWorkingRunsReceiverIsNotEvenContactedAPausedOneIsHandedOver)
{
    for (bool bPause : {false, true})
    {
        SCOPED_TRACE(bPause ? "paused" : "working");
        auto* sequence = new CHeldSequence(bPause);
        m_test.SetSequence(sequence);
        sequence->Start();
        ASSERT_TRUE(sequence->m_waiting.Wait(std::chrono::seconds(60)));
        ASSERT_EQ(sequence->bIsPaused(), bPause);
        m_pControl->ClearRecordedCalls();
        for (const Operation& operation : {LOCAL, REMOTE, LIMITS})
        {
            operation(m_handback, &m_test);
            EXPECT_EQ(m_pControl->GetRecordedCalls().empty(), !bPause);
            EXPECT_TRUE(ShownIds().empty());
            EXPECT_TRUE(bReceiverIsFree());
            m_pControl->ClearRecordedCalls();
        }
        sequence->m_go.Set();
        sequence->StopAndWait();
        EXPECT_FALSE(sequence->bIsRunning());
    }
}

TEST_F(ReceiverHandbackTest, AFailingReceiverCallStillGivesTheClaimBack)
{
    ASSERT_TRUE(m_pControl->SetFailure("SetMarker", RCV_E_FAIL));
    for (const Operation& operation : {LIMITS, LOCAL})
    {
        EXPECT_THROW(operation(m_handback, &m_test), int);
        EXPECT_TRUE(bReceiverIsFree());
    }
    EXPECT_FALSE(m_handback.bGetRunEndedInError());
}

namespace
{
// A step that commands the receiver on the run's worker, claim by claim,
// until it is stopped: each round claims it (a band's hold), connects it
// (Ping), checks for requests (a pause gives it back) and gives it back.
class CReceiverStep : public CProcess
{
public:
    explicit CReceiverStep(CEMIReceiver& receiver)
        : CProcess(0, "Step", true, false), m_receiver(receiver)
    {
    }
    void Start() override
    {
        for (;;)
        {
            if (!bGetResources())
                throw CUserException();
            m_receiver.Ping();
            m_connected.Set();
            CheckEvents(true, true);
            ReleaseResources();
        }
    }
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
    bool bGetResources() override
    {
        m_hold = std::make_unique<CReceiverCommandHold>(m_receiver, this);
        return m_hold->bHeld();
    }
    void ReleaseResources() override { m_hold.reset(); }
    using CProcess::Restore;
    CEvent m_connected{true};

private:
    CEMIReceiver& m_receiver;
    std::unique_ptr<CReceiverHold> m_hold;
};

// Runs an action while a box of the given number is up (once), as a stop
// reaches the main window from a nested event loop; records like its base.
class CActingUserMessages : public CRecordingUserMessages
{
public:
    CActingUserMessages(unsigned int nId, std::function<void()> action)
        : m_nId(nId), m_action(std::move(action))
    {
    }
    int nMessageBox(const CMessageBoxRequest& request) override
    {
        if (request.nId == m_nId && m_action)
            std::exchange(m_action, nullptr)();
        return CRecordingUserMessages::nMessageBox(request);
    }

private:
    unsigned int m_nId;
    std::function<void()> m_action;
};
} // namespace

// A paused run's receiver handed back to the front panel, the hand-back held
// at its wrong-model box with the receiver connected on this thread, and a
// stop of each kind made there (Test > Stop, the run window's Abort,
// closing the window, which waits for the worker), followed by the run's
// own hand-back request: the run ends as stopped without touching the
// hand-back's connection (the worker lets go only of what it connected), the
// nested request does nothing, and the hand-back ends cleanly, leaving the
// receiver released and free.
TEST_F(ReceiverHandbackTest, AStopDuringTheHandBacksBoxLeavesItsConnectionToIt)
{
    struct Case
    {
        const char* name;
        std::function<void(CSession&)> stop;
    };
    const Case cases[] = {
        {"Test > Stop", [](CSession& test) { test.Stop(); }},
        {"the run window's Abort",
         [](CSession& test)
         {
             test.SetProcessAborting(true);
             test.Stop();
         }},
        {"closing the window", [](CSession& test) { test.pGetSequence()->StopAndWait(); }},
    };
    ASSERT_TRUE(m_pControl->SetFailure("VerifyHardwareModel", RCV_E_FAIL));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* sequence = new CSequence(false);
        m_test.SetSequence(sequence);
        auto step = std::make_unique<CReceiverStep>(*m_pReceiver);
        m_test.SetInteractiveProcess(step.get());
        // The run ends before its step goes, on every way out.
        struct EndRun
        {
            CSession& test;
            ~EndRun()
            {
                test.pGetSequence()->StopAndWait();
                test.SetInteractiveProcess(nullptr);
            }
        } endRun{m_test};
        bool connectedInBox = false;
        bool abortingInBox = true;
        bool runStopped = false;
        CActingUserMessages messages(mainapp_texts::IDS_WRONG_MODEL,
                                     [&]
                                     {
                                         c.stop(m_test);
                                         sequence->StopAndWait();
                                         runStopped = !sequence->bIsRunning();
                                         // The run's hand-back request reaches the window
                                         // meanwhile.
                                         m_handback.OnReceiverLocalRequest(&m_test, false);
                                         connectedInBox = m_pReceiver->IsConnected();
                                         abortingInBox = m_pReceiver->bIsAborting();
                                     });
        // This thread owns the main window, which the worker's statuses
        // wait for: it delivers its messages while it waits.
        const std::shared_ptr<CMessageQueue> queue = CMessageQueue::Current();
        m_test.GetRunEvent(CSession::RUN_EVENT_HALTED).Reset();
        sequence->Start();
        ASSERT_TRUE(queue->WaitDelivering(step->m_connected, std::chrono::seconds(60)));
        m_test.Pause();
        ASSERT_TRUE(queue->WaitDelivering(m_test.GetRunEvent(CSession::RUN_EVENT_HALTED),
                                          std::chrono::seconds(60)));
        ASSERT_TRUE(sequence->bIsPaused());

        EXPECT_NO_THROW(m_handback.OnReceiverLocal(&m_test));
        EXPECT_TRUE(runStopped);
        EXPECT_TRUE(connectedInBox);
        EXPECT_FALSE(abortingInBox);
        EXPECT_EQ(messages.GetIds(), std::vector<unsigned int>{mainapp_texts::IDS_WRONG_MODEL});
        EXPECT_FALSE(m_pReceiver->IsConnected());
        EXPECT_TRUE(bReceiverIsFree());
        if (HasFailure())
            return;
    }
}
