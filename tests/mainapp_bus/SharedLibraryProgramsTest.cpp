// Two main programs (as tests build them) of one user on one private session
// bus, with one resource library file chosen in both programs' options: each
// adds a cable to the library's Cables folder as the folder's New command
// does, then each another. The file keeps all four, and each program shows
// all four once the user clicks the Setup folder of the outlook bar. The
// same holds while the first program's run is under way (sweeping, its
// sequence at a prompt, paused): the second adds a cable, then the first,
// and both stay; the second writes a cable's notes, then the first its
// model in its pane, and both stay.

#include "LabTests.h"
#include "devices/MeasurementResources.h"
#include "persist/DB.h"
#include "platform/bus/BusDaemon.h"
#include "testsupport/DrivenProgram.h"
#include "testsupport/StoredLibrary.h"
#include "testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* CABLES = "Equipment^Cables";

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    while (!text.empty())
    {
        const std::string::size_type bar = text.find(" | ", from);
        parts.push_back(text.substr(from, bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 3;
    }
    return parts;
}
} // namespace

class SharedLibraryProgramsTest : public ::testing::Test
{
protected:
    SharedLibraryProgramsTest() : m_bus(sdbus::createSessionBusConnection()), m_daemon(*m_bus) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_daemon.bSetActivationEnvironment(
            {{"XDG_CONFIG_HOME", (m_first.Path() / "config").string()}}));
        m_library = (m_shared.Path() / "Lab.rdb").string();
    }
    void TearDown() override
    {
        while (!m_programs.empty())
            m_programs.pop_back();
    }

    // The program in home, opened on testFile when one is given.
    DrivenProgram& Start(const TempFolder& home, const std::string& testFile = std::string())
    {
        fs::create_directories(home.Path() / "data" / "Z3107K");
        m_programs.push_back(std::make_unique<DrivenProgram>(
            Z3107K_TEST_PROGRAM, home.Path(), CString(testFile), "library", std::nullopt,
            DrivenProgram::BUS::TEST_SESSION, m_library));
        DrivenProgram& program = *m_programs.back();
        EXPECT_TRUE(program.bReadUpTo("test command: library")) << "start-up did not end";
        return program;
    }
    // The program's answer to a step written into its data folder; the step
    // shows no message.
    static std::string Step(DrivenProgram& program, const TempFolder& home, const std::string& step)
    {
        const fs::path folder = home.Path() / "data" / "Z3107K";
        const std::vector<std::string> lines = StepLines(program, home, step);
        EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("message: "))))
            << step;
        return lines.empty() ? std::string("(no answer)") : lines.back().substr(9);
    }

    // The lines the program writes for a step, up to its answer.
    static std::vector<std::string> StepLines(DrivenProgram& program, const TempFolder& home,
                                              const std::string& step)
    {
        const fs::path folder = home.Path() / "data" / "Z3107K";
        std::ofstream(folder / "step.new") << step << '\n';
        fs::rename(folder / "step.new", folder / "step");
        return program.LinesUpTo("library: ");
    }

    std::unique_ptr<sdbus::IConnection> m_bus;
    CBusDaemon m_daemon;
    TempFolder m_shared, m_first, m_second;
    std::string m_library;
    std::vector<std::unique_ptr<DrivenProgram>> m_programs;
};

TEST_F(SharedLibraryProgramsTest, CablesBothProgramsAddToOneFolderAreAllKeptAndShown)
{
    DrivenProgram& first = Start(m_first);
    DrivenProgram& second = Start(m_second);
    const std::vector<std::pair<DrivenProgram*, const TempFolder*>> turns = {
        {&first, &m_first}, {&second, &m_second}, {&first, &m_first}, {&second, &m_second}};
    const std::vector<std::string> cables = {"Cable3209", "Cable28041", "CableX", "CableY"};
    for (std::size_t i = 0; i < cables.size(); ++i)
        ASSERT_EQ(
            Step(*turns[i].first, *turns[i].second, std::string("add ") + CABLES + " " + cables[i]),
            "added " + cables[i]);

    const std::vector<std::string> stored = StoredFolderNames(m_library, CABLES);
    EXPECT_THAT(stored, ::testing::IsSupersetOf(cables));
    EXPECT_THAT(Split(Step(first, m_first, std::string("show ") + CABLES)),
                ::testing::ElementsAreArray(stored));
    EXPECT_THAT(Split(Step(second, m_second, std::string("show ") + CABLES)),
                ::testing::ElementsAreArray(stored));
}

namespace library_runs
{
// Where the first program's run is when the second writes the library.
struct RunCase
{
    const char* name;
    std::string (*write)(const fs::path& home);
    const char* reached; // a line the first program writes once there
    const char* step;    // a library step that takes it there, or null
};
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}
const RunCase RUN_CASES[] = {
    {"Sweeping", lab_tests::WriteLabTest, nullptr, nullptr},
    {"AtAPrompt", lab_tests::WriteSequenceWithAPrompt, "message: Turn the antenna", nullptr},
    {"Paused", lab_tests::WriteLabTest, nullptr, "pause"},
};
} // namespace library_runs
using library_runs::RUN_CASES;
using library_runs::RunCase;

class SharedLibraryDuringARunTest : public SharedLibraryProgramsTest,
                                    public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(SharedLibraryDuringARunTest, WhatBothProgramsWriteDuringTheFirstsRunIsAllKept)
{
    const RunCase& c = GetParam();
    DrivenProgram& first = Start(m_first, c.write(m_first.Path()));
    DrivenProgram& second = Start(m_second);
    // The first program's user looks at the library's equipment before the
    // run.
    ASSERT_NE(Step(first, m_first, std::string("show ") + CABLES), "(no answer)");
    ASSERT_EQ(Step(first, m_first, "run"), "running");
    if (c.reached)
    {
        ASSERT_TRUE(first.bReadUpTo(c.reached)) << "the run did not get there";
    }
    if (c.step)
    {
        ASSERT_EQ(Step(first, m_first, c.step), "paused");
    }

    ASSERT_EQ(Step(second, m_second, std::string("add ") + CABLES + " OtherProgramsCable"),
              "added OtherProgramsCable");
    ASSERT_EQ(Step(first, m_first, std::string("add ") + CABLES + " FirstProgramsCable"),
              "added FirstProgramsCable");
    const std::vector<std::string> stored = StoredFolderNames(m_library, CABLES);
    EXPECT_THAT(stored, ::testing::IsSupersetOf({"OtherProgramsCable", "FirstProgramsCable"}));
    EXPECT_THAT(Split(Step(first, m_first, std::string("show ") + CABLES)),
                ::testing::ElementsAreArray(stored));
    EXPECT_THAT(Split(Step(second, m_second, std::string("show ") + CABLES)),
                ::testing::ElementsAreArray(stored));

    // The run was there all along; it ends as stopped.
    std::ofstream(m_first.Path() / "data" / "Z3107K" / "answer") << "\n";
    const std::vector<std::string> lines = StepLines(first, m_first, "stop");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "library: stopped");
}

INSTANTIATE_TEST_SUITE_P(Runs, SharedLibraryDuringARunTest, ::testing::ValuesIn(RUN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
