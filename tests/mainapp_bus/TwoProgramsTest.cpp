// Two main programs (as tests build them) on one private session bus, with
// the asset server program the bus starts between them and one simulated
// receiver "Rx": while the first runs its saved test's sweep, the second
// gives the Receiver menu's Remote command, Test > Sweep with a start of its
// own typed into the dialog (which reads the receiver) and Run, and Test >
// Measure of the signal in the list. Remote, the sweep and the measurement
// are told that the first program uses the receiver (the first's sequence
// waits at a prompt after its sweep until they have been), and the first's
// run goes on to its end without another message, its saved trace equal to
// that of a run alone of the same test (made meanwhile beside the two, on a bus and
// asset server of its own). Once the first has ended, the second's Test >
// Sweep shows the start it was given and its run sweeps; its measurement and
// its Remote command go through. The first program holds the receiver for
// its whole run: the second, trying while the first's sequence waits at a
// prompt between two sweeps, is told so once each time, and the first's
// sequence then runs its second sweep without a word.

#include "LabTests.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Signal.h"
#include "persist/DB.h"
#include "platform/bus/BusDaemon.h"
#include "processes/askel/PromptProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/DrivenProgram.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/StoredTest.h"
#include "testsupport/TempFolder.h"
#include "vistal/DefaultTrees.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* IN_USE = "Rx is in use by another program (";

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return found;
}

// The message lines among lines, but the hand-back's of the receiver after
// a run (4913): the test's receiver model is handed back to local control
// through an instrument library, which the test machine has not.
std::vector<std::string> Messages(const std::vector<std::string>& lines)
{
    std::vector<std::string> found = Starting(lines, "message: ");
    std::erase_if(found, [](const std::string& line)
                  { return line.find("Message Number: 4913 ") != std::string::npos; });
    return found;
}

// The points of the trace in the file ("Scan" unless named).
CCompositeTrace::PointMap SavedScan(const std::string& file, const char* name = "Scan")
{
    std::unique_ptr<CSession> test = pStoredTest(file);
    CCompositeTrace* trace = test->pGetCompositeTrace(name);
    return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
}

// A program that ran its test's sequence and saved it: its lines up to the
// first save's outcome, without a message but those expected; then the
// program is ended.
std::vector<std::string> LinesOfARunToItsSave(DrivenProgram& program,
                                              const std::vector<std::string>& expected = {})
{
    std::vector<std::string> lines = program.LinesUpTo("modified: ");
    EXPECT_FALSE(lines.empty()) << "the run or its save did not end";
    EXPECT_EQ(Messages(lines), expected);
    if (!lines.empty())
    {
        EXPECT_EQ(lines.back(), "modified: no");
    }
    EXPECT_EQ(program.Terminate().first, 0);
    return lines;
}
// The lines of a second program's "share" while first holds the receiver:
// Remote is told once that the first program uses the receiver, and so are
// the measure sheet's receiver page (which reads the receiver) and the
// sweep's and the measurement's runs (their ends' hand-backs of the
// receiver say nothing more), nothing else; nothing is swept.
void ExpectToldOnceEach(const std::vector<std::string>& refused, const DrivenProgram& first)
{
    const std::string inUse =
        std::string(IN_USE) + "Z3107K, process " + std::to_string(first.Pid()) + ")";
    const auto remote = std::find(refused.begin(), refused.end(), "command: remote");
    const auto sweep = std::find(remote, refused.end(), "command: sweep");
    const auto measure = std::find(sweep, refused.end(), "command: measure");
    const auto measureRun = std::find(measure, refused.end(), "status: Starting execution...");
    ASSERT_NE(measureRun, refused.end()) << ::testing::PrintToString(refused);
    for (const auto& [from, to] :
         {std::pair{remote, sweep}, std::pair{sweep, measure}, std::pair{measure, measureRun},
          std::pair{measureRun, refused.end()}})
    {
        EXPECT_THAT(Messages({from, to}), ::testing::ElementsAre(::testing::HasSubstr(inUse)))
            << ::testing::PrintToString(refused);
    }
    EXPECT_THAT(refused,
                ::testing::Not(::testing::Contains(::testing::StartsWith("status: Sweeping"))));
}
} // namespace

class TwoProgramsTest : public ::testing::Test
{
protected:
    TwoProgramsTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus) {}

    // The program on the test's bus, or on the bus at busAddress.
    DrivenProgram* pStart(const fs::path& home, const std::string& file, const char* command,
                          const std::string& busAddress = {})
    {
        m_programs.push_back(std::make_unique<DrivenProgram>(
            Z3107K_TEST_PROGRAM, home, CString(file), command, std::nullopt,
            busAddress.empty() ? DrivenProgram::BUS::TEST_SESSION : DrivenProgram::BUS::AT_ADDRESS,
            std::string(), busAddress));
        return m_programs.back().get();
    }
    void TearDown() override
    {
        while (!m_programs.empty())
            m_programs.pop_back();
    }

    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
    TempFolder m_alone, m_first, m_second;
    // The bus of the program run alone, beside the test's, when it has one.
    std::optional<PrivateBus> m_aloneBus;
    // Each killed by its process id when the case ends while it runs; the
    // last started first, as each gives back the current folder it found.
    std::vector<std::unique_ptr<DrivenProgram>> m_programs;
};

TEST_F(TwoProgramsTest, TheSecondIsToldWhileTheFirstSweepsAndTheFirstsTraceIsThatOfARunAlone)
{
    // The first's sequence waits at a prompt after its sweep until the
    // second has been told, so that it holds the receiver that long however
    // slowly the second goes; the program run alone finds its prompt
    // answered.
    const std::string aloneFile = lab_tests::WriteLabTestWithAPrompt(m_alone.Path());
    const std::string firstFile = lab_tests::WriteLabTestWithAPrompt(m_first.Path());
    const std::string secondFile = lab_tests::WriteLabTest(m_second.Path());
    std::ofstream(fs::path(aloneFile).parent_path() / "answer").put('\n');
    const std::vector<std::string> prompted{"message: Turn the antenna"};
    // The program run alone is alone on a bus and asset server of its own
    // while the two share the test's, so that all three run side by side.
    // Each server keeps its asset list ("Rx") in the configuration folder of
    // the program run alone and of the first, as a user's programs share
    // theirs.
    m_aloneBus.emplace(EMI_TEST_BUS_CONFIG,
                       std::map<std::string, std::string>{
                           {"XDG_CONFIG_HOME", (m_alone.Path() / "config").string()},
                           {"XDG_STATE_HOME", (m_alone.Path() / "state").string()}});
    ASSERT_TRUE(m_daemon.bSetActivationEnvironment(
        {{"XDG_CONFIG_HOME", (m_first.Path() / "config").string()}}));
    DrivenProgram& alone = *pStart(m_alone.Path(), aloneFile, "prompted", m_aloneBus->Address());
    // Its lines are read meanwhile, so that it never waits for its output to
    // be taken.
    std::future<std::vector<std::string>> aloneRun =
        std::async(std::launch::async, [&] { return LinesOfARunToItsSave(alone, prompted); });

    // The second program starts once the first sweeps.
    DrivenProgram& first = *pStart(m_first.Path(), firstFile, "prompted");
    ASSERT_TRUE(first.bReadUpTo("status: Sweeping")) << "the first program's sweep did not start";
    DrivenProgram& second = *pStart(m_second.Path(), secondFile, "share");
    const std::vector<std::string> refused = second.LinesUpTo("share: waiting");
    ASSERT_FALSE(refused.empty()) << "the second program's sweep did not end";
    ExpectToldOnceEach(refused, first);

    // The first's run ends as a run alone does.
    std::ofstream(fs::path(firstFile).parent_path() / "answer").put('\n');
    LinesOfARunToItsSave(first, prompted);
    aloneRun.get();
    const CCompositeTrace::PointMap aloneScan = SavedScan(aloneFile);
    ASSERT_GT(aloneScan.size(), 100u);
    const CCompositeTrace::PointMap firstScan = SavedScan(firstFile);
    ASSERT_EQ(firstScan.size(), aloneScan.size());
    for (auto there = aloneScan.begin(); const auto& [freq, point] : firstScan)
    {
        EXPECT_EQ(freq, there->first);
        EXPECT_EQ(point.fMaxAmp, there->second.fMaxAmp) << freq;
        ++there;
    }

    // Now the second's sweep, with the start it was given, runs, and Remote
    // goes through.
    std::ofstream(fs::path(secondFile).parent_path() / "again").put('\n');
    const std::vector<std::string> after = second.LinesUpTo("share: done");
    ASSERT_FALSE(after.empty()) << "the second program's sweep did not end";
    EXPECT_THAT(Starting(after, "sheet: "),
                ::testing::ElementsAre("sheet: start 40", "sheet: measure"));
    EXPECT_THAT(Messages(after), ::testing::IsEmpty());
    EXPECT_THAT(after, ::testing::Contains(::testing::StartsWith("status: Sweeping")));
    EXPECT_THAT(after, ::testing::Contains("status: Measuring 48.000000 MHz..."));
}

TEST_F(TwoProgramsTest, TheSecondIsToldWhileTheFirstsSequenceWaitsAtAPromptAndTheFirstGoesOn)
{
    const std::string firstFile = lab_tests::WriteSequenceWithAPrompt(m_first.Path());
    const std::string secondFile = lab_tests::WriteLabTest(m_second.Path());
    ASSERT_TRUE(m_daemon.bSetActivationEnvironment(
        {{"XDG_CONFIG_HOME", (m_alone.Path() / "config").string()}}));

    // The second program starts once the first's sequence waits at its
    // prompt, between its two sweeps.
    DrivenProgram& first = *pStart(m_first.Path(), firstFile, "prompted");
    const std::vector<std::string> toPrompt = first.LinesUpTo("message: Turn the antenna");
    ASSERT_FALSE(toPrompt.empty()) << "the first program's prompt did not come";
    EXPECT_THAT(toPrompt, ::testing::Contains(::testing::StartsWith("status: Sweeping")));
    DrivenProgram& second = *pStart(m_second.Path(), secondFile, "share");
    const std::vector<std::string> refused = second.LinesUpTo("share: waiting");
    ASSERT_FALSE(refused.empty()) << "the second program's sweep did not end";
    ExpectToldOnceEach(refused, first);

    // The prompt answered, the first's sequence sweeps again and ends
    // without a word; both its sweeps are saved whole.
    std::ofstream(fs::path(firstFile).parent_path() / "answer").put('\n');
    const std::vector<std::string> rest = LinesOfARunToItsSave(first);
    EXPECT_THAT(rest, ::testing::Contains(::testing::StartsWith("status: Sweeping")));
    EXPECT_THAT(Messages(toPrompt), ::testing::ElementsAre("message: Turn the antenna"));
    const CCompositeTrace::PointMap scan = SavedScan(firstFile);
    EXPECT_GT(scan.size(), 100u);
    EXPECT_EQ(SavedScan(firstFile, "Scan 2").size(), scan.size());
}

// While the first program's sequence waits at its prompt (holding the
// receiver), the second gives every entry of the Receiver menu (but Get
// Receiver Trace, which asks for a name first): each is told once that the
// first program uses the receiver, and the second goes on to the end of its
// commands and ends as asked (no abort). The first's sequence then runs its
// second sweep without a word.
TEST_F(TwoProgramsTest, EveryReceiverMenuEntryOfTheSecondIsToldOnceAndTheSecondGoesOn)
{
    const std::string firstFile = lab_tests::WriteSequenceWithAPrompt(m_first.Path());
    const std::string secondFile = lab_tests::WriteLabTest(m_second.Path());
    ASSERT_TRUE(m_daemon.bSetActivationEnvironment(
        {{"XDG_CONFIG_HOME", (m_alone.Path() / "config").string()}}));

    DrivenProgram& first = *pStart(m_first.Path(), firstFile, "prompted");
    ASSERT_FALSE(first.LinesUpTo("message: Turn the antenna").empty())
        << "the first program's prompt did not come";
    DrivenProgram& second = *pStart(m_second.Path(), secondFile, "receiver");
    const std::vector<std::string> lines = second.LinesUpTo("receiver: done");
    ASSERT_FALSE(lines.empty()) << "the second program did not give all its commands";
    const std::string inUse =
        std::string(IN_USE) + "Z3107K, process " + std::to_string(first.Pid()) + ")";
    auto from = std::find(lines.begin(), lines.end(), "test command: receiver");
    int commands = 0;
    while (from != lines.end())
    {
        const auto to =
            std::find_if(std::next(from), lines.end(),
                         [](const std::string& line)
                         { return line.starts_with("command: ") || line == "receiver: done"; });
        if (from->starts_with("command: "))
        {
            ++commands;
            EXPECT_THAT(Messages({from, to}), ::testing::ElementsAre(::testing::HasSubstr(inUse)))
                << *from << ::testing::PrintToString(lines);
        }
        from = to;
    }
    EXPECT_EQ(commands, 7);
    EXPECT_EQ(second.Terminate().first, 0);

    std::ofstream(fs::path(firstFile).parent_path() / "answer").put('\n');
    LinesOfARunToItsSave(first);
    EXPECT_EQ(SavedScan(firstFile, "Scan 2").size(), SavedScan(firstFile).size());
}
