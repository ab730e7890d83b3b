// Two main programs (as tests build them) of one user on one private session
// bus, with one resource library file chosen in both programs' options: each
// adds a cable to the library's Cables folder as the folder's New command
// does, then each another. The file keeps all four, and each program shows
// all four once the user clicks the Setup folder of the outlook bar.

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

    DrivenProgram& Start(const TempFolder& home)
    {
        fs::create_directories(home.Path() / "data" / "Z3107K");
        m_programs.push_back(std::make_unique<DrivenProgram>(
            Z3107K_TEST_PROGRAM, home.Path(), CString(), "library", std::nullopt,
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
        std::ofstream(folder / "step.new") << step << '\n';
        fs::rename(folder / "step.new", folder / "step");
        const std::vector<std::string> lines = program.LinesUpTo("library: ");
        EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::StartsWith("message: "))))
            << step;
        return lines.empty() ? std::string("(no answer)") : lines.back().substr(9);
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
