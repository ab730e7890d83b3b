// The default test: every node with what the builder sets, in order, its
// interactive processes, the same tree read back from a saved test, and
// names kept in the language they were built in.

#include "TreeRows.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Process.h"
#include "ordovan/Session.h"
#include "testsupport/TempDatabase.h"
#include "vistal/DefaultTrees.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace
{
// name|class|type|flags|read-only|icon|view class|class made by a prototype
const std::vector<std::string> DEFAULT_TEST = {
    "Untitled Test|CSession|0|0|rw|0|CSessionHeaderView|-",
    "  Limit Lines|CTestResourceFolder|360|0x2019|rw|144|-|-",
    "  Equipment|CTestResourceFolder|337|0|ro|144|-|-",
    "    Receivers|CTestResourceFolder|350|0x400d|ro|144|-|-",
    "    PreAmps|CTestResourceFolder|351|0x400d|ro|144|-|-",
    "    Transducers|CTestResourceFolder|379|0x400d|ro|144|-|-",
    "    Cables|CTestResourceFolder|353|0x400d|ro|144|-|-",
    "    LISNs|CTestResourceFolder|354|0x400d|ro|144|-|-",
    "    Other Devices|CTestResourceFolder|346|0x400d|ro|144|-|-",
    "  Signal Paths|CTestResourceFolder|0|0x2009|rw|144|-|-",
    "    P Signal Path|CProtoNode|368|0x10002|rw|167|CResourceSelectionView|CSignalPath",
    "  Ambient Lists|CAmbientListFolder|361|0x200d|rw|144|-|-",
    "  Test Sequence|CSequence|0|0x211d|rw|144|-|-",
    "    P Sweep|CCompositeSweepProcess|370|0x1207d|rw|0|CCompositeSweepProcessView|-",
    "      P Prompt|CProtoNode|374|0x10000|rw|0|CPromptProcessView|CPromptProcess",
    "      P Command|CProtoNode|373|0x10000|rw|0|CCommandProcessView|CCommandProcess",
    "      P Band|CProtoNode|377|0x10000|rw|0|CCompositeSweepBandView|CBand",
    "    P Add Peaks to List|CProtoNode|371|0x10000|rw|0|CTraceToListView|CTraceToRosteless",
    "    P Trace Operations|CProtoNode|1524|0x10000|rw|0|CTraceMathView|CTraceMathProcess",
    "    P Signal Measurement|CMeasureProcess|372|0x1207d|rw|0|CMeasureProcessView|-",
    "      P Prompt|CProtoNode|374|0x10000|rw|0|CPromptProcessView|CPromptProcess",
    "      P Command|CProtoNode|373|0x10000|rw|0|CCommandProcessView|CCommandProcess",
    "      P Band|CProtoNode|377|0x10000|rw|0|CMeasureBandView|CBand",
    "    P Prompt|CProtoNode|374|0x10000|rw|0|CPromptProcessView|CPromptProcess",
    "    P Command|CProtoNode|373|0x10000|rw|0|CCommandProcessView|CCommandProcess",
    "    P List Settings|CProtoNode|448|0x10000|rw|0|CListSettingsView|CListSettingsProcess",
    "    P Graph Settings|CProtoNode|416|0x10000|rw|0|CGraphSettingsView|CGraphSettingsProcess",
    "    P Capture for Report|CProtoNode|375|0x10000|rw|0|CCaptureProcessView|CCaptureProcess",
    "    P Report|CProtoNode|376|0x10000|rw|169|CReportProcessView|CReportProcess",
};

// class|name|type|interactive|read-only of each interactive process.
std::vector<std::string> InteractiveRows(const CSession& test)
{
    // This gives six rows in the fixed order of the getters. A getter that returns null gives
    // "(none)", so the other rows keep their positions and a failed comparison shows which getter
    // it was.
    std::vector<std::string> rows;
    for (const CProcess* process :
         {test.pGetInteractiveCompositeSweep(), test.pGetInteractiveMeasure(),
          test.pGetInteractiveReport(), test.pGetInteractiveTraceToList(),
          test.pGetInteractiveRosteless(), test.pGetInteractiveGraphProcess()})
    {
        if (!process)
        {
            rows.push_back("(none)");
            continue;
        }
        // Each row holds the runtime class name, the name, the numeric type and two flags written
        // as words, so a mismatch reads plainly in the test output.
        rows.push_back(std::string(process->GetRuntimeClass()->m_lpszClassName) + "|" +
                       process->sGetName().str() + "|" + std::to_string(process->nGetType()) +
                       (process->bGetInteractive() ? "|interactive" : "|in sequence") +
                       (process->bIsReadOnly() ? "|ro" : "|rw"));
    }
    return rows;
}

// The rows follow the getters' order, and every process is interactive and writable. The
// trace-to-list entry has type 480, while the tree lists its "Add Peaks to List" prototype with
// type 371.
const std::vector<std::string> INTERACTIVE = {
    "CCompositeSweepProcess|Sweep|370|interactive|rw",
    "CMeasureProcess|Signal Measurement|372|interactive|rw",
    "CReportProcess|Report|376|interactive|rw",
    "CTraceToRosteless|Add Peaks to List|480|interactive|rw",
    "CListSettingsProcess|List Settings|448|interactive|rw",
    "CGraphSettingsProcess|Graph Settings|416|interactive|rw",
};

// The default test takes its names from the lexicon, so English is set before each test.
class DefaultTestSetup : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // This restores the lexicon folder and English after every test. The language-switch test
    // points the lexicon at a temporary folder, and that setting would otherwise carry into later
    // tests.
    void TearDown() override
    {
        LexSetDataFolder(LEXICON_DATA_DIR);
        LexSetLanguage("ENU");
    }
};
} // namespace

TEST_F(DefaultTestSetup, EveryNodeAndInteractiveProcessOfTheDefaultTest)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    // The tree rows cover the prototypes. The interactive processes are held apart from the tree,
    // so they are checked through their own getters.
    EXPECT_EQ(TreeRows(*test), DEFAULT_TEST);
    EXPECT_EQ(InteractiveRows(*test), INTERACTIVE);
    // The test name and the setup name both equal the root's name as built.
    EXPECT_EQ(test->sGetTestName(), "Untitled Test");
    EXPECT_EQ(test->sGetSetupName(), "Untitled Test");
    // The new test has no database until it is saved.
    EXPECT_EQ(test->pGetDB(), nullptr);
}

TEST_F(DefaultTestSetup, ASavedDefaultTestReopensEqualAfterALanguageSwitch)
{
    TempDatabase file("Untitled.tdb");
    {
        // The built test is destroyed at the end of this scope, so the reopened tree comes from
        // the file alone.
        std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
        file.SaveNew(*test, false, true);
    }

    // Another language: stored names stay as built, a new tree takes the
    // new texts and the same types.
    const std::filesystem::path folder = file.m_dir / "lexicon";
    // This creates a lexicon folder inside the temporary directory, holding one German file.
    std::filesystem::create_directories(folder);
    // Each line is a number, a tab and a text. The expectations below show the first text taking
    // the second in place of "%1" to give "Unbenannt Test", and the sweep, type 370, taking the
    // text listed under 370.
    std::ofstream(folder / "LexDEU2") << "359\tUnbenannt %1\n366\tTest\n370\tWobbeln\n"
                                         "65535\tDeutsch;DEU\n";
    // The assertions stop the test here because everything after them depends on the switch having
    // worked.
    ASSERT_TRUE(LexSetDataFolder(folder));
    ASSERT_TRUE(LexSetLanguage("DEU"));

    // The test is loaded after the switch. Its stored English names and its types must read back
    // unchanged rather than being replaced by German texts.
    CSession reopened(false);
    ASSERT_EQ(file.Load(reopened), "");
    EXPECT_EQ(TreeRows(reopened), DEFAULT_TEST);
    EXPECT_EQ(InteractiveRows(reopened), INTERACTIVE);
    EXPECT_EQ(reopened.sGetTestName(), "Untitled Test");
    EXPECT_EQ(reopened.sGetSetupName(), "Untitled Test");

    // A tree built now takes the German texts, while its sweep keeps the same type.
    std::unique_ptr<CSession> german(pCreateDefaultTestSetup());
    EXPECT_EQ(german->sGetName(), "Unbenannt Test");
    ASSERT_NE(german->pGetInteractiveCompositeSweep(), nullptr);
    EXPECT_EQ(german->pGetInteractiveCompositeSweep()->sGetName(), "Wobbeln");
    EXPECT_EQ(german->pGetInteractiveCompositeSweep()->nGetType(), 370u);
}
