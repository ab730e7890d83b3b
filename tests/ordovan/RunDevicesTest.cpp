// The built-in run devices and active-path finder: the automated devices and
// the paths of a test's signal-path folder, held directly or through links
// into the resource library.

#include "ordovan/RunDevices.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/ActivePath.h"
#include "ordovan/RunAbortRight.h"
#include "ordovan/Session.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// A receiver whose awaited completion a test sets.
class CWaitingReceiver : public CEMIReceiver
{
public:
    explicit CWaitingReceiver(const char* name) : CEMIReceiver(false) { SetName(name); }
    using CAutoDevice::lSetCallbackID;
};

template <class T> T* Named(T* node, const char* name)
{
    node->SetName(name);
    return node;
}

CProxyNode* Link(CTreeNode* node)
{
    auto* link = new CProxyNode(false);
    link->SetResourceNode(node, node->sGetPathFromRoot());
    return link;
}
} // namespace

class RunDevicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    RunDevicesTest()
    {
        // The library: "Equipment" with receiver B, "Signal Paths" with a
        // path holding receiver A.
        m_library.SetName("System Resources");
        auto* equipment = Named(new CFolder(false), "Equipment");
        m_library.AddSubNode(equipment);
        equipment->AddSubNode(m_pB);
        auto* libraryPaths = Named(new CFolder(false), "Signal Paths");
        m_library.AddSubNode(libraryPaths);
        m_pLibraryPath->CFolder::AddSubNode(m_pA);
        libraryPaths->AddSubNode(m_pLibraryPath);

        // The test's paths: a link to the library's path, a path of its own
        // (a link to receiver B and receiver C), and a node that is no path.
        m_test.SetResources(&m_library);
        auto* paths = Named(new CTestResourceFolder(false), "Signal Paths");
        m_test.SetPaths(paths);
        paths->AddSubNode(Link(m_pLibraryPath));
        m_pOwnPath->CFolder::AddSubNode(Link(m_pB));
        m_pOwnPath->CFolder::AddSubNode(m_pC);
        paths->AddSubNode(m_pOwnPath);
        paths->AddSubNode(Named(new CTreeNode(false), "Not a path"));
    }
    CMeasurementResources m_library;
    CWaitingReceiver* m_pA = new CWaitingReceiver("Rx A");
    CWaitingReceiver* m_pB = new CWaitingReceiver("Rx B");
    CWaitingReceiver* m_pC = new CWaitingReceiver("Rx C");
    CSignalPath* m_pLibraryPath = Named(new CSignalPath(false), "Library Path");
    CSignalPath* m_pOwnPath = Named(new CSignalPath(false), "Own Path");
    CSession m_test{false};
};

TEST_F(RunDevicesTest, BuiltInAbortReachesEveryAutomatedDeviceOfTheTestsPaths)
{
    CWaitingReceiver elsewhere("Rx D");
    for (CWaitingReceiver* receiver : {m_pA, m_pB, m_pC, &elsewhere})
        receiver->lSetCallbackID(RCV_CB_SWEEP);
    // A right that the worker has revoked aborts nothing.
    CRunAbortRight revoked;
    revoked.Revoke();
    run_devices::pGet()->SignalAbort(m_test, revoked);
    for (CWaitingReceiver* receiver : {m_pA, m_pB, m_pC})
        EXPECT_FALSE(receiver->bIsAborting()) << receiver->sGetName();
    CRunAbortRight right;
    run_devices::pGet()->SignalAbort(m_test, right);
    for (CWaitingReceiver* receiver : {m_pA, m_pB, m_pC})
        EXPECT_FALSE(receiver->HandleCompletionCallback(RCV_CB_SWEEP)) << receiver->sGetName();
    EXPECT_TRUE(elsewhere.HandleCompletionCallback(RCV_CB_SWEEP));

    // A test without a resource library: the receiver its path holds is
    // aborted, and given back by the release a run ends with; a link there
    // stands for nothing.
    CSession bare(false);
    auto* paths = Named(new CTestResourceFolder(false), "Signal Paths");
    bare.SetPaths(paths);
    auto* path = Named(new CSignalPath(false), "Path");
    paths->AddSubNode(path);
    path->CFolder::AddSubNode(Link(m_pB));
    auto* receiver = new CWaitingReceiver("Rx E");
    path->CFolder::AddSubNode(receiver);
    for (CWaitingReceiver* waiting : {m_pB, receiver})
        waiting->lSetCallbackID(RCV_CB_SWEEP);
    run_devices::pGet()->SignalAbort(bare, right);
    EXPECT_FALSE(receiver->HandleCompletionCallback(RCV_CB_SWEEP));
    EXPECT_TRUE(receiver->bIsAborting());
    EXPECT_TRUE(m_pB->HandleCompletionCallback(RCV_CB_SWEEP));
    run_devices::pGet()->Release(bare, true);
    EXPECT_FALSE(receiver->bIsAborting());
}

// A path that cannot be read ahead of the others: the stop still reaches
// every receiver it can read (none is left waiting out its operation) and
// tells the user once why the stop may be slow.
TEST_F(RunDevicesTest, AStopPassesOverAnUnreadablePathAndSaysSo)
{
    class CUnreadablePath : public CSignalPath
    {
    public:
        CUnreadablePath() : CSignalPath(false) { SetName("Unreadable"); }
        CTreeNode* pGetFirstSubNode(NODEPOS&) override
        {
            throw std::runtime_error("the path's devices cannot be read");
        }
    };
    CSession test(false);
    auto* paths = Named(new CTestResourceFolder(false), "Signal Paths");
    test.SetPaths(paths);
    paths->AddSubNode(new CUnreadablePath);
    auto* path = Named(new CSignalPath(false), "Path");
    paths->AddSubNode(path);
    auto* receiver = new CWaitingReceiver("Rx E");
    path->CFolder::AddSubNode(receiver);
    receiver->lSetCallbackID(RCV_CB_SWEEP);
    CRecordingUserMessages messages;
    CRunAbortRight right;

    run_devices::pGet()->SignalAbort(test, right);
    EXPECT_TRUE(receiver->bIsAborting());
    EXPECT_FALSE(receiver->HandleCompletionCallback(RCV_CB_SWEEP));
    const std::vector<CString> told = messages.GetTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().Find("the path's devices cannot be read"), -1) << told.front().str();
    run_devices::pGet()->Release(test, true);
    EXPECT_FALSE(receiver->bIsAborting());
}

TEST_F(RunDevicesTest, ActivePathIsTheNamedPathElseTheFirst)
{
    struct Case
    {
        const char* active;
        CTreeNode* path;
    };
    const Case cases[] = {
        {"Own Path", m_pOwnPath},
        {"Library Path", m_pLibraryPath}, // through the link
        {"No such path", m_pLibraryPath}, // the first node
        {"Not a path", m_pLibraryPath},
    };
    for (const Case& c : cases)
    {
        m_test.SetActivePath(c.active, false);
        EXPECT_EQ(active_path::pGet(&m_test), c.path) << c.active;
    }
    m_test.SetPaths(Named(new CTestResourceFolder(false), "Signal Paths"));
    EXPECT_EQ(active_path::pGet(&m_test), nullptr);
    EXPECT_EQ(active_path::pGet(nullptr), nullptr);
}
