// Test setups kept in the resource library (a test stored as a setup, a new
// test made from one) and the ambient-list folder of a test.

#include "SessionFixture.h"
#include "testsupport/LibraryWrite.h"

#include "devices/ProxyNode.h"
#include "devices/TestResourceFolder.h"
#include "ordovan/AmbientListFolder.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/TestSetup.h"

namespace
{
// Both kinds are built with false and given only a name. The ambient flag picks
// CAmbientListFolder, so a restore can be checked for keeping that type.
CTestResourceFolder* NewSetupFolder(const char* name, bool ambient = false)
{
    CTestResourceFolder* folder =
        ambient ? new CAmbientListFolder(false) : new CTestResourceFolder(false);
    folder->SetName(name);
    return folder;
}

// A resource library in its own database file with one stored setup.
class SetupFixture : public SessionFixture
{
protected:
    // The library is saved into its own fresh database file before the setup is added. The setup
    // then inherits that database, as the assert checks, and storing a test writes the setup's
    // nodes into the file.
    void SetUp() override
    {
        SessionFixture::SetUp();
        m_library.SetName("System Resources");
        m_libraryDB.Create(CString((m_dir / "Resources.rdb").string()), true);
        m_library.Save(&m_libraryDB, true, true);
        m_pSetup = new CTestSetup(false);
        m_pSetup->SetName("EMC Setup");
        m_library.pGetTestSetups()->AddSubNode(m_pSetup);
        ASSERT_EQ(m_pSetup->pGetDB(), &m_libraryDB);
    }

    // A test with the parts a setup keeps, an equipment folder it does not.
    static void FillTest(CSession& test)
    {
        test.SetLimitLines(NewSetupFolder("Limit Lines"));
        // Limit lines get one subfolder, so a restored test can be checked for nested contents.
        test.pGetLimitLines()->AddSubNode(NewSetupFolder("Class A"));
        test.SetPaths(NewSetupFolder("Signal Paths"));
        test.SetAmbientLists(NewSetupFolder("Ambient Lists", true));
        // Equipment is set so the tests can show that a stored setup leaves it out.
        test.SetEquipment(NewSetupFolder("Equipment"));
        auto* sequence = new CSequence(false);
        sequence->SetName("Test Sequence");
        for (const char* step : {"Sweep 1", "Peaks", "Sweep 2"})
            sequence->AddSubNode(new CStoredStep(step));
        test.SetSequence(sequence);
        test.SetInteractiveCompositeSweep(new CStoredStep("Sweep"));
        test.SetInteractiveMeasure(new CStoredStep("Signal Measurement"));
        test.SetInteractiveGraphProcess(new CStoredStep("Graph Settings"));
        CTuneSettings tune;
        // Tune 1 and demodulation 2 are non-default values. A restore that switches tune and
        // listen off therefore shows up as 0 and 1, while span and dwell time pass through.
        tune.m_lTune = 1;
        tune.m_nDemod = 2;
        tune.m_dSpan = 5e6;
        tune.m_fDemodDwellTime = 4.0f;
        test.SetTuneSettings(tune);
        test.SetActivePath("Path 1", false);
        test.SetActiveRunSel("Measure");
        test.SetPercentFreqUncert(15.0f);
    }

    CMeasurementResources m_library{false};
    CDB m_libraryDB;
    CTestSetup* m_pSetup = nullptr;
};
} // namespace

TEST_F(SetupFixture, TestStoredAsSetupKeepsItsOwnParts)
{
    CSession test(false);
    FillTest(test);
    test.SaveTestSetup(m_pSetup);

    // The test takes the setup's name, and the setup takes the test's run selection, active path
    // and uncertainty percent.
    EXPECT_EQ(test.sGetSetupName(), "EMC Setup");
    EXPECT_EQ(m_pSetup->sGetActiveRunSel(), "Measure");
    EXPECT_EQ(m_pSetup->sGetActivePath(), "Path 1");
    EXPECT_FLOAT_EQ(m_pSetup->fGetPercentFreqUncert(), 15.0f);
    // bInMemory false means the setup's nodes were read back from the library file.
    EXPECT_FALSE(m_pSetup->bInMemory());
    // The test keeps its nodes, as new objects of its own.
    EXPECT_EQ(SubNodeNames(&test),
              (std::vector<std::string>{"Limit Lines", "Equipment", "Signal Paths", "Ambient Lists",
                                        "Test Sequence"}));
    // Each listed node still has the test as parent and no object id, so the setup received
    // separate copies rather than the test's own nodes.
    for (CTreeNode* node : {static_cast<CTreeNode*>(test.pGetLimitLines()),
                            static_cast<CTreeNode*>(test.pGetSequence()),
                            static_cast<CTreeNode*>(test.pGetInteractiveMeasure())})
    {
        EXPECT_EQ(node->pGetParent(), &test);
        EXPECT_TRUE(node->GetOID().IsEmpty());
    }
    // The stored setup holds them (read back from the library's file), not
    // the equipment.
    EXPECT_EQ(
        SubNodeNames(m_pSetup),
        (std::vector<std::string>{"Limit Lines", "Signal Paths", "Ambient Lists", "Test Sequence",
                                  "Sweep", "Signal Measurement", "Graph Settings"}));

    // Storing again replaces the setup's nodes.
    test.SaveTestSetup(m_pSetup);
    // The count is seven again, not fourteen, because a second store replaces the setup's earlier
    // nodes instead of adding to them.
    EXPECT_EQ(SubNodeNames(m_pSetup).size(), 7u);
}

TEST_F(SetupFixture, NewTestFromSetupTakesItsPartsWithTuneAndListenOff)
{
    {
        // The source test lives in its own scope and is destroyed before the restore, so the setup
        // must stand on its own.
        CSession source(false);
        FillTest(source);
        source.SaveTestSetup(m_pSetup);
    }
    // A node named "Equipment" in a setup never reaches a test.
    auto* equipment = new CFolder(false);
    equipment->SetName("Equipment");
    m_pSetup->AddSubNode(equipment);

    CSession test(false);
    // Taken before the restore, so the creation time can be checked not to predate it.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    test.RestoreTestSetup(m_pSetup);

    // A restored test gets a fresh default name while remembering the setup's name.
    EXPECT_EQ(test.sGetTestName(), "Untitled Test");
    EXPECT_EQ(test.sGetName(), "Untitled Test");
    EXPECT_EQ(test.sGetSetupName(), "EMC Setup");
    EXPECT_FALSE(test.GetCreatedDateTime() < before);
    // Tune and demodulation come back as 0 and 1 although 1 and 2 were stored. Span and dwell time
    // keep their stored values.
    EXPECT_EQ(test.GetTuneSettings().m_lTune, 0);
    EXPECT_EQ(test.GetTuneSettings().m_nDemod, 1);
    EXPECT_DOUBLE_EQ(test.GetTuneSettings().m_dSpan, 5e6);
    EXPECT_FLOAT_EQ(test.GetTuneSettings().m_fDemodDwellTime, 4.0f);
    EXPECT_EQ(test.sGetActivePath(), "Path 1");
    EXPECT_EQ(test.sGetActiveRunSel(), "Measure");
    EXPECT_FLOAT_EQ(test.fGetPercentFreqUncert(), 15.0f);

    EXPECT_EQ(test.pGetEquipment(), nullptr);
    EXPECT_EQ(SubNodeNames(&test), (std::vector<std::string>{"Limit Lines", "Signal Paths",
                                                             "Ambient Lists", "Test Sequence"}));
    EXPECT_EQ(SubNodeNames(test.pGetLimitLines()), (std::vector<std::string>{"Class A"}));
    EXPECT_NE(dynamic_cast<CAmbientListFolder*>(test.pGetAmbientLists()), nullptr);
    EXPECT_EQ(SubNodeNames(test.pGetSequence()),
              (std::vector<std::string>{"Sweep 1", "Peaks", "Sweep 2"}));
    // The sequence is re-parented under the test and has no object id, so it is a new node, not
    // the stored one.
    EXPECT_EQ(test.pGetSequence()->pGetParent(), &test);
    EXPECT_TRUE(test.pGetSequence()->GetOID().IsEmpty());
    ASSERT_NE(test.pGetInteractiveMeasure(), nullptr);
    EXPECT_EQ(test.pGetInteractiveMeasure()->sGetName(), "Signal Measurement");
    // The restored interactive process is the very node held as the measurement step.
    EXPECT_EQ(test.pGetInteractiveProcess(), test.pGetInteractiveMeasure());
    ASSERT_NE(test.pGetInteractiveGraphProcess(), nullptr);
    // FillTest set no report step, so none is restored.
    EXPECT_EQ(test.pGetInteractiveReport(), nullptr);
}

TEST_F(SetupFixture, SetupMembersAndTheirDirtyMarking)
{
    CTestSetup setup(false);
    EXPECT_TRUE(setup.sGetDescription().IsEmpty());
    // Setting an empty description onto an empty one is no change and keeps the setup clean.
    setup.SetDirty(false, false);
    setup.SetDescription("");
    EXPECT_FALSE(setup.IsDirty(false));
    // Active path, run selection and uncertainty percent are expected not to mark the setup dirty,
    // even though each value changes.
    setup.SetActivePath("P");
    setup.SetActiveRunSel("Sweep");
    setup.SetPercentFreqUncert(3.0f);
    EXPECT_FALSE(setup.IsDirty(false));
    // Only the description change marks the setup dirty.
    setup.SetDescription("Radiated");
    EXPECT_TRUE(setup.IsDirty(false));
    EXPECT_EQ(setup.wGetClassID(), 60);

    // The copy has the folder part and the five members.
    setup.AddSubNode(NewSetupFolder("Limit Lines"));
    // The copy constructor carries the folder part, meaning its subnodes, along with the member
    // values.
    CTestSetup copy(setup, false);
    EXPECT_EQ(copy.sGetDescription(), "Radiated");
    EXPECT_EQ(copy.sGetActivePath(), "P");
    EXPECT_EQ(copy.sGetActiveRunSel(), "Sweep");
    EXPECT_FLOAT_EQ(copy.fGetPercentFreqUncert(), 3.0f);
    EXPECT_EQ(SubNodeNames(&copy), (std::vector<std::string>{"Limit Lines"}));
}

TEST_F(SetupFixture, AmbientListFolderFillsAndEmptiesTheTestsAmbients)
{
    // Places an ambient list under the library, so the proxy link below has a target with a path
    // from the root.
    auto* libraryAmbients = new CFolder(false);
    libraryAmbients->SetName("Ambient Lists");
    m_library.AddSubNode(libraryAmbients);
    auto* site = new CSignalList(false);
    site->SetName("Site");
    libraryAmbients->AddSubNode(site);
    // The library keeps its lists written.
    StoreInLibrary(*site,
                   [&]
                   {
                       for (double freq : {88e6, 99e6, 101e6})
                       {
                           auto* signal = new CSignal(freq, -70.0f);
                           // Each signal is flagged ambient before AmbientInsert adds it to the
                           // site list.
                           signal->SetAmbient(true);
                           site->AmbientInsert(signal);
                       }
                   });

    CSession test(false);
    test.SetResources(&m_library);
    // The test's own signal, so the counts show the library's three signals being added and
    // removed around it.
    std::vector<CSignal*> own{new CSignal(30e6, -40.0f)};
    test.Insert(own);
    auto* folder = static_cast<CAmbientListFolder*>(NewSetupFolder("Ambient Lists", true));
    test.SetAmbientLists(folder);

    auto* link = new CProxyNode(false);
    link->SetResourceNode(site, site->sGetPathFromRoot());
    // Cleared here, so any dirty flag after adding the link is due to the link alone.
    test.SetDirty(false, false);
    folder->AddSubNode(link);
    // One own signal plus three from the site gives four, and the test is marked dirty.
    EXPECT_EQ(test.pGetSignalList()->size(), 4u);
    EXPECT_TRUE(test.IsDirty(false));

    // Removing the link takes exactly the site's signals out again, leaving the own signal, and
    // the site itself still holds its three.
    folder->RemoveSubNode(link);
    // Once removed, the node is the test's to delete.
    delete link;
    EXPECT_EQ(test.pGetSignalList()->size(), 1u);
    EXPECT_EQ(site->size(), 3u);

    // Outside a test nothing is copied.
    CAmbientListFolder loose(false);
    // The loose folder has no test above it, so adding a list to it leaves the test's list at one
    // signal.
    loose.AddSubNode(new CSignalList(*site, false));
    EXPECT_EQ(test.pGetSignalList()->size(), 1u);
}
