// The receiver setup wizard over the default library and test shown as one
// tree: receivers of the simulated instrument behind an in-process asset
// server, with a second installed driver the simulator also serves, and a
// signal path holding the current receiver. Started with --png=<folder>,
// the binary writes a picture of each page.

#include "vistal/ui/setup/SetupWizard.h"

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/SignalPath.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "korbelhost/SimulatorDriver.h"
#include "lexicon/Lexicon.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "persist/Exception.h"
#include "platform/ProfileStore.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/LibraryProgram.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/TempDatabase.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/CheckDevicePage.h"
#include "vistal/ui/setup/ReceiverPropPage.h"
#include "vistal/ui/setup/SelectReceiverPage.h"
#include "widgery/ui/QtText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using ui_test::pFindControl;

namespace
{
constexpr const char* CURRENT = "Rx A";
constexpr const char* SECOND_DRIVER = "ZR Receiver B";

// What a test reads of the asset server: name -> address.
using Assets = std::map<std::string, std::string>;

class SetupWizardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        InstallServer();
        InstallDriver(simulator_driver::NAME);
        InstallDriver(SECOND_DRIVER);

        m_library.reset(pCreateDefaultSystemResources());
        m_session.reset(pCreateDefaultTestSetup());
        m_session->SetResources(m_library.get());
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_session.get());
        m_app.m_pTreeNodePair = m_pair.get();

        // The current receiver (1), the simulator's own (2), and a path
        // that holds the current one.
        AddReceiver(CURRENT);
        AddReceiver(simulator_driver::NAME);
        auto* path = new CSignalPath;
        path->SetName("Path 1");
        auto* link = new CProxyNode;
        CTreeNode* current = Receivers().pGetSubNode(CURRENT, 0, 0);
        link->SetResourceNode(current, current->sGetPathFromRoot());
        path->CFolder::AddSubNode(link);
        m_library->CTreeNode::pGetNodeFromPath("Signal Paths", 0, 0)->AddSubNode(path);
        m_pLink = link;
    }

    void TearDown() override
    {
        m_wizard.reset();
        m_app.m_pTreeNodePair = nullptr;
        m_pair.reset();
        m_session->SetResources(nullptr);
        m_session.reset();
        m_library.reset();
        CAssetServerConnection::SetServerSource({});
    }

    // Makes the test's server the server of every connection.
    void InstallServer()
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    }
    void InstallDriver(const char* name)
    {
        CProfileStore store = m_setup.Store();
        const CString section = CString("ACMs\\") + name;
        ASSERT_TRUE(store.WriteProfileString(section, "CLSID", simulator_driver::CLSID.ToString()));
        ASSERT_TRUE(store.WriteProfileString(section, "FileName", simulator_driver::FILE_NAME));
        ASSERT_TRUE(store.WriteProfileString(section, "VisaLibrary", "pnzrvisa32.dll"));
        ASSERT_TRUE(store.WriteProfileInt(section, "Role", simulator_driver::ROLE));
    }

    void AddReceiver(const char* name)
    {
        ASSERT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset(name)), AS_S_OK);
        auto* receiver = new CEMIReceiver;
        receiver->SetName(name);
        receiver->SetDriverID(simulator_driver::CLSID);
        receiver->SetDriverFileName(simulator_driver::FILE_NAME);
        Receivers().AddSubNode(receiver);
    }

    // The library's receivers folder.
    CTreeNode& Receivers()
    {
        return *m_library->CTreeNode::pGetNodeFromPath("Equipment^Receivers", 0, 0);
    }
    CEMIReceiver* Receiver(const char* name)
    {
        return dynamic_cast<CEMIReceiver*>(Receivers().pGetSubNode(name, 0, 0));
    }
    // "<name> <number>" of each library receiver, in folder order.
    std::vector<std::string> Numbered()
    {
        std::vector<std::string> names;
        NODEPOS pos;
        for (CTreeNode* n = Receivers().pGetFirstSubNode(pos); n;
             n = Receivers().pGetNextSubNode(pos))
            names.push_back(n->sGetName().str() + " " + std::to_string(n->nGetNumber()));
        return names;
    }
    Assets AssetAddresses() const
    {
        Assets assets;
        Asset asset;
        for (int i = 0; m_setup.server->AMGetAsset(i, asset) == AS_S_OK; ++i)
            assets[asset.Name.str()] = asset.Address.str();
        return assets;
    }

    // A wizard shown on its first page.
    CSetupWizard& Open()
    {
        m_wizard = std::make_unique<CSetupWizard>();
        m_wizard->show();
        QApplication::processEvents();
        return *m_wizard;
    }
    template <class T> T& Control(int page, int id)
    {
        T* control = pFindControl<T>(m_wizard->page(page), id);
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }
    // Chooses the receivers on the first page and goes on to the settings
    // page; false when the wizard stayed.
    bool Choose(const char* current, const char* chosen)
    {
        auto& list = Control<QListWidget>(CSetupWizard::PAGE_SELECT, CSelectReceiverPage::IDC_NEW);
        const auto found = list.findItems(chosen, Qt::MatchExactly);
        list.setCurrentItem(found.isEmpty() ? nullptr : found.front());
        auto& combo =
            Control<QComboBox>(CSetupWizard::PAGE_SELECT, CSelectReceiverPage::IDC_CURRENT);
        combo.setCurrentIndex(combo.findText(current));
        m_wizard->next();
        return m_wizard->currentId() == CSetupWizard::PAGE_SETTINGS;
    }
    // The settings page's values: bus id, address, library.
    std::vector<std::string> Settings()
    {
        const int page = CSetupWizard::PAGE_SETTINGS;
        return {
            Control<QComboBox>(page, CReceiverPropPage::IDC_BUS_ID).currentText().toStdString(),
            Control<QLineEdit>(page, CReceiverPropPage::IDC_ADDRESS).text().toStdString(),
            Control<QComboBox>(page, CReceiverPropPage::IDC_LIBRARY).currentText().toStdString()};
    }
    void SetAddress(const char* address)
    {
        Control<QLineEdit>(CSetupWizard::PAGE_SETTINGS, CReceiverPropPage::IDC_ADDRESS)
            .setText(address);
    }
    static std::vector<unsigned int> ShownIds() { return ui_test::Messages().GetIds(); }

    AssetServerSetup m_setup;
    CFakeApplication m_app;
    std::unique_ptr<CMeasurementResources> m_library;
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CTreeNodePair> m_pair;
    CProxyNode* m_pLink = nullptr;
    std::unique_ptr<CSetupWizard> m_wizard;
};

std::vector<std::string> Texts(const QComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.push_back(combo.itemText(i).toStdString());
    return texts;
}
std::vector<std::string> Texts(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}
} // namespace

TEST_F(SetupWizardTest, PagesOfferTheReceiversAndTheInstalledDrivers)
{
    CSetupWizard& wizard = Open();
    EXPECT_EQ(wizard.windowTitle(), "Receiver Setup Wizard");
    const char* titles[] = {"Select Receiver", "Receiver Settings", "Check Device"};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(wizard.page(n)->title(), titles[n]);
    const int select = CSetupWizard::PAGE_SELECT;
    auto& current = Control<QComboBox>(select, CSelectReceiverPage::IDC_CURRENT);
    EXPECT_EQ(Texts(current), std::vector<std::string>{CURRENT});
    EXPECT_EQ(current.currentIndex(), 0);
    EXPECT_EQ(Texts(Control<QListWidget>(select, CSelectReceiverPage::IDC_NEW)),
              (std::vector<std::string>{CURRENT, simulator_driver::NAME, SECOND_DRIVER}));
    EXPECT_TRUE(ui_test::SavePng(wizard, "wizard_select"));

    // Next without a new receiver stays on the page.
    wizard.next();
    EXPECT_EQ(wizard.currentId(), select);

    ASSERT_TRUE(Choose(CURRENT, SECOND_DRIVER));
    EXPECT_TRUE(ui_test::SavePng(wizard, "wizard_settings"));
    wizard.next();
    ASSERT_EQ(wizard.currentId(), CSetupWizard::PAGE_CHECK);
    EXPECT_EQ(Control<QPushButton>(CSetupWizard::PAGE_CHECK, CCheckDevicePage::IDC_CHECK).text(),
              "Check Device");
    EXPECT_TRUE(ui_test::SavePng(wizard, "wizard_check"));
}

TEST_F(SetupWizardTest, SettingsPagePresetFromTheChosenReceiver)
{
    CEMIReceiver* current = Receiver(CURRENT);
    current->SetLibrary("NIVISA32.DLL");
    current->SetAddress("7");
    current->SetBusId("GPIB1");
    struct Case
    {
        const char* chosen;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {SECOND_DRIVER, {"GPIB0", "18", "Talveron/ZR VISA"}},
        {CURRENT, {"GPIB1", "7", "National Instruments VISA"}},
    };
    CSetupWizard& wizard = Open();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Choose(CURRENT, c.chosen)) << c.chosen;
        EXPECT_EQ(Settings(), c.settings) << c.chosen;
        wizard.back();
    }
}

// The settings page tells, for the simulated receiver only, that none of
// its settings matter; going back and choosing another receiver hides it.
TEST_F(SetupWizardTest, SettingsPageTellsThatTheSimulatedReceiverUsesNone)
{
    struct Case
    {
        const char* chosen;
        bool tip;
    };
    const Case cases[] = {
        {simulator_driver::NAME, true},
        {SECOND_DRIVER, false},
        {simulator_driver::NAME, true},
        {CURRENT, false},
    };
    CSetupWizard& wizard = Open();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Choose(CURRENT, c.chosen)) << c.chosen;
        QWizardPage* page = wizard.page(CSetupWizard::PAGE_SETTINGS);
        auto& tip =
            Control<QLabel>(CSetupWizard::PAGE_SETTINGS, CReceiverPropPage::IDC_SIMULATOR_TIP);
        EXPECT_EQ(tip.isVisibleTo(page), c.tip) << c.chosen;
        EXPECT_NE(tip.text().indexOf("any values will do"), -1);
        if (c.tip)
        {
            EXPECT_TRUE(ui_test::SavePng(wizard, "wizard_settings_simulator"));
        }
        wizard.back();
    }
}

TEST_F(SetupWizardTest, SameReceiverAsCurrentAndNewOnlyTakesTheSettings)
{
    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, CURRENT));
    SetAddress("9");
    wizard.next();
    wizard.accept();
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Rx A 1", "ZR-Simulator 2"}));
    EXPECT_EQ(Receiver(CURRENT)->GetAddress(), "9");
    EXPECT_EQ(AssetAddresses()[CURRENT], "9");
    EXPECT_EQ(m_pLink->sGetName(), CURRENT);
}

// A replacement whose removal the receivers folder refuses (as the run gate
// refuses it while a run reads the folder) changes nothing and frees nothing:
// both receivers stay in the folder with their numbers.
TEST_F(SetupWizardTest, AReplacementTheFolderRefusesLeavesBothReceivers)
{
    static const CTreeNode* refusing = nullptr;
    refusing = &Receivers();
    CTreeNode::SetChangeGate([](const CTreeNode& node, bool) { return &node == refusing; });
    CSetupWizard& wizard = Open();
    wizard.ReplaceResourceNodes(Receiver(CURRENT), Receiver(simulator_driver::NAME), &Receivers());
    CTreeNode::SetChangeGate(&run_gate::bRefuseNodeChange);
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Rx A 1", "ZR-Simulator 2"}));
    EXPECT_EQ(m_pLink->sGetName(), CURRENT);
}

// A new receiver the test links to keeps its one link in the test's
// equipment through the replacement.
TEST_F(SetupWizardTest, TestLinkOfTheNewReceiverStaysOnce)
{
    CTreeNode* simulator = Receivers().pGetSubNode(simulator_driver::NAME, 0, 0);
    auto* link = new CProxyNode;
    link->SetResourceNode(simulator, simulator->sGetPathFromRoot());
    CTreeNode* testReceivers = m_session->CTreeNode::pGetNodeFromPath("Equipment^Receivers", 0, 0);
    ASSERT_NE(testReceivers, nullptr);
    testReceivers->AddSubNode(link);

    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, simulator_driver::NAME));
    wizard.next();
    wizard.accept();
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"ZR-Simulator 1", "Rx A 2"}));
    int links = 0;
    NODEPOS pos;
    for (CTreeNode* n = testReceivers->pGetFirstSubNode(pos); n;
         n = testReceivers->pGetNextSubNode(pos))
        links += n == link;
    EXPECT_EQ(links, 1);
}

// The interface and address are the user's text: they are stored as the
// receiver's settings and written into its asset as single values, and no
// text of theirs becomes another record of the asset server's store.
TEST_F(SetupWizardTest, TypedSettingsStayValuesOfTheAsset)
{
    const char* typed = "18\n[ACMs\\Evil]\nFileName=/tmp/evil.so";
    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, CURRENT));
    SetAddress(typed);
    wizard.next();
    wizard.accept();
    m_setup.Restart();
    InstallServer();
    EXPECT_EQ(AssetAddresses()[CURRENT], typed);
    int drivers = 0;
    InstalledAsset installed;
    for (int i = 0;
         m_setup.server->AMGetInstalledAsset(simulator_driver::ROLE, i, installed) == AS_S_OK;
         ++i, ++drivers)
        EXPECT_NE(installed.Name, "Evil");
    EXPECT_EQ(drivers, 2);
}

TEST_F(SetupWizardTest, AddingFromAnInstalledDriverReplacesTheCurrentReceiver)
{
    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, SECOND_DRIVER));
    SetAddress("5");
    wizard.next();
    wizard.accept();

    // The new receiver has the current one's number, the current one's copy
    // the number the new receiver was added with; the path follows.
    EXPECT_EQ(Numbered(),
              (std::vector<std::string>{"ZR Receiver B 1", "ZR-Simulator 2", "Rx A 3"}));
    CEMIReceiver* added = Receiver(SECOND_DRIVER);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetAddress(), "5");
    EXPECT_EQ(added->nGetIconRsrcID(), CSetupWizard::RECEIVER_ICON);
    EXPECT_FALSE(added->bIsReadOnly());
    EXPECT_EQ(m_pLink->sGetName(), SECOND_DRIVER);
    EXPECT_EQ(AssetAddresses()[SECOND_DRIVER], "5");

    // The new receiver answers through the simulator.
    CObject check;
    const CReceiverCommandHold hold(*added, &check);
    EXPECT_TRUE(added->Ping());
}

// With the library in its file, what Finish changes is stored there: the
// settings, the receivers' numbers and the renamed path device.
struct StoredCase
{
    const char* name;
    const char* chosen;
    std::vector<std::string> receivers; // "<name> <number> <address>"
    const char* pathDevice;
};
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}
const StoredCase STORED_CASES[] = {
    {"same", CURRENT, {"Rx A 1 5", "ZR-Simulator 2 18"}, CURRENT},
    {"added",
     SECOND_DRIVER,
     {"ZR Receiver B 1 5", "ZR-Simulator 2 18", "Rx A 3 18"},
     SECOND_DRIVER},
};

constexpr const char* OTHER = "Rx Other";

// A library file as a program reads it: its own connection and tree.
struct StoredLibrary : LibraryProgram
{
    explicit StoredLibrary(const CString& file) : LibraryProgram(file.str(), true) {}
    // "<name> [<number> ]<address>" of each receiver, in folder order.
    std::vector<std::string> Receivers(bool numbers)
    {
        std::vector<std::string> receivers;
        CTreeNode* folder = root.CTreeNode::pGetNodeFromPath("Equipment^Receivers", 0, 0);
        NODEPOS pos;
        for (CTreeNode* n = folder ? folder->pGetFirstSubNode(pos) : nullptr; n;
             n = folder->pGetNextSubNode(pos))
            receivers.push_back(n->sGetName().str() + " " +
                                (numbers ? std::to_string(n->nGetNumber()) + " " : "") +
                                dynamic_cast<CAutoDevice&>(*n).GetAddress().str());
        return receivers;
    }
};

// The wizard's library in its file, which another program may open too.
class StoredLibraryTest : public SetupWizardTest
{
public:
    void StoreLibrary()
    {
        m_db.Create(m_file.m_path, true);
        m_library->Save(&m_db, true, true);
        m_db.FinishCreate();
    }
    // The other program adds its receiver (with its asset) to the folder.
    // Whether the other program's write of its receiver held.
    bool bAddOtherReceiver(StoredLibrary& other)
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset(OTHER)), AS_S_OK);
        auto receiver = std::make_unique<CEMIReceiver>();
        receiver->SetName(OTHER);
        receiver->SetDriverID(simulator_driver::CLSID);
        receiver->SetDriverFileName(simulator_driver::FILE_NAME);
        if (!other.root.CTreeNode::pGetNodeFromPath("Equipment^Receivers", 0, 0)
                 ->AddSubNode(receiver.get()))
            return false;
        receiver.release(); // the folder owns it now
        return true;
    }

protected:
    TempDatabase m_file{"Resources.rdb"};
    CDB m_db; // outlives the library, which keeps it
};

class StoredFinishTest : public StoredLibraryTest, public ::testing::WithParamInterface<StoredCase>
{
protected:
    // The library stored in its file and the wizard at its last page, the
    // case's receiver chosen at address 5.
    CSetupWizard& OpenAtLastPage()
    {
        StoreLibrary();
        CSetupWizard& wizard = Open();
        EXPECT_TRUE(Choose(CURRENT, GetParam().chosen));
        SetAddress("5");
        wizard.next();
        return wizard;
    }
};

TEST_P(StoredFinishTest, FinishIsStoredInTheLibraryFile)
{
    const StoredCase& c = GetParam();
    CSetupWizard& wizard = OpenAtLastPage();
    if (HasFailure())
        return;
    wizard.accept();

    StoredLibrary stored(m_file.m_path);
    EXPECT_EQ(stored.Receivers(true), c.receivers);
    CTreeNode* path = stored.root.CTreeNode::pGetNodeFromPath("Signal Paths^Path 1", 0, 0);
    ASSERT_NE(path, nullptr);
    NODEPOS first;
    EXPECT_EQ(path->pGetFirstSubNode(first)->sGetName(), c.pathDevice);
}

// The first page shows the receivers as the library file holds them, also
// one another program added after this program read the library.
TEST_F(StoredLibraryTest, PagesOfferAReceiverAnotherProgramAdded)
{
    StoreLibrary();
    {
        StoredLibrary other(m_file.m_path);
        ASSERT_TRUE(bAddOtherReceiver(other));
    }
    Open();
    const int select = CSetupWizard::PAGE_SELECT;
    EXPECT_EQ(Texts(Control<QComboBox>(select, CSelectReceiverPage::IDC_CURRENT)),
              (std::vector<std::string>{CURRENT, OTHER}));
    EXPECT_EQ(Texts(Control<QListWidget>(select, CSelectReceiverPage::IDC_NEW)),
              (std::vector<std::string>{CURRENT, simulator_driver::NAME, OTHER, SECOND_DRIVER}));
}

// Another program on the same library file adds a receiver while the wizard
// is open: at Finish the file and this program's tree keep it beside what
// the wizard stored.
TEST_P(StoredFinishTest, AReceiverAnotherProgramAddsMeanwhileStays)
{
    const StoredCase& c = GetParam();
    CSetupWizard& wizard = OpenAtLastPage();
    if (HasFailure())
        return;
    {
        StoredLibrary other(m_file.m_path);
        ASSERT_TRUE(bAddOtherReceiver(other));
    }
    wizard.accept();

    // Names and addresses, and the names this program shows: the numbers
    // are the folder's to give.
    const auto lastWordOff = [](const std::string& text)
    { return text.substr(0, text.rfind(' ')); };
    std::vector<std::string> expected = {std::string(OTHER) + " 18"};
    std::vector<std::string> names = {OTHER};
    for (const std::string& receiver : c.receivers)
    {
        names.push_back(lastWordOff(lastWordOff(receiver)));
        expected.push_back(names.back() + receiver.substr(receiver.rfind(' ')));
    }
    EXPECT_THAT(StoredLibrary(m_file.m_path).Receivers(false),
                ::testing::UnorderedElementsAreArray(expected));
    std::vector<std::string> shown;
    for (const std::string& receiver : Numbered())
        shown.push_back(lastWordOff(receiver));
    EXPECT_THAT(shown, ::testing::UnorderedElementsAreArray(names));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredFinishTest, ::testing::ValuesIn(STORED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
// The other program of the test below: it tries to add its receiver once,
// when the wizard's Finish, inside the library's write, is about to change
// the receivers folder that holds the chosen receiver already (the
// replacement's first change).
StoredLibraryTest* g_pFixture = nullptr;
const CDB* g_pLibraryDB = nullptr;
StoredLibrary* g_pOther = nullptr;
CTreeNode* g_pFolder = nullptr;
const char* g_sChosen = nullptr;
bool g_bOtherRefused = false;

bool bOtherAddsAtTheReplacement(const CTreeNode& node, bool tell)
{
    if (g_pOther && &node == g_pFolder && g_pLibraryDB->bInTransaction() &&
        g_pFolder->pGetSubNode(g_sChosen, 0, 0))
    {
        // The write lock is held: the add fails, and is told there.
        StoredLibrary* other = std::exchange(g_pOther, nullptr);
        g_bOtherRefused = !g_pFixture->bAddOtherReceiver(*other);
    }
    return run_gate::bRefuseNodeChange(node, tell);
}
} // namespace

// The replacement of the current receiver, with the new one added from its
// driver or present already.
struct ReplaceCase
{
    const char* name;
    const char* chosen;
    std::vector<std::string> receivers; // names, in folder order
};
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}
const ReplaceCase REPLACE_CASES[] = {
    {"added", SECOND_DRIVER, {SECOND_DRIVER, simulator_driver::NAME, CURRENT}},
    {"present", simulator_driver::NAME, {simulator_driver::NAME, CURRENT}},
};

class ReplaceMeanwhileTest : public StoredLibraryTest,
                             public ::testing::WithParamInterface<ReplaceCase>
{
};

// Another program adds a receiver while Finish replaces the current one: its
// commit cannot come between the folder's changes (the replacement is one
// write, the write lock taken before the other programs' changes), so it
// fails and the other program is told, and the file and this program's tree
// hold the replacement's receivers, each once.
TEST_P(ReplaceMeanwhileTest, AnotherProgramsCommitCannotComeBetween)
{
    const ReplaceCase& c = GetParam();
    StoreLibrary();
    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, c.chosen));
    wizard.next();

    StoredLibrary other(m_file.m_path);
    // The other program gives up at once instead of waiting for the lock.
    other.db.SetBusyWait([](int) { return false; });
    g_pFixture = this;
    g_pLibraryDB = &m_db;
    g_pOther = &other;
    g_pFolder = &Receivers();
    g_sChosen = c.chosen;
    g_bOtherRefused = false;
    CTreeNode::SetChangeGate(&bOtherAddsAtTheReplacement);
    wizard.accept();
    CTreeNode::SetChangeGate(&run_gate::bRefuseNodeChange);
    const bool tried = g_pOther == nullptr;
    g_pOther = nullptr;
    g_pFixture = nullptr;

    EXPECT_TRUE(tried);
    EXPECT_TRUE(g_bOtherRefused);
    std::vector<std::string> names;
    for (const std::string& receiver : StoredLibrary(m_file.m_path).Receivers(false))
        names.push_back(receiver.substr(0, receiver.rfind(' ')));
    std::vector<std::string> expected = c.receivers;
    if (!g_bOtherRefused)
        expected.push_back(OTHER);
    EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(expected));
    std::vector<std::string> shown;
    for (const std::string& receiver : Numbered())
        shown.push_back(receiver.substr(0, receiver.rfind(' ')));
    EXPECT_THAT(shown, ::testing::UnorderedElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceMeanwhileTest, ::testing::ValuesIn(REPLACE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupWizardTest, CheckDeviceSaysWhetherTheReceiverAnswers)
{
    struct Case
    {
        const char* chosen;
        bool bAsset; // the chosen receiver has an asset
        unsigned int nLast;
    };
    const Case cases[] = {
        {CURRENT, true, 4809},
        {SECOND_DRIVER, false, 4809}, // the prototype's asset is written with its settings
        {CURRENT, false, 4810},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        if (!c.bAsset)
            m_setup.server->AMRemoveAsset(c.chosen);
        CSetupWizard& wizard = Open();
        ASSERT_TRUE(Choose(CURRENT, c.chosen));
        SetAddress("4");
        wizard.next();
        const size_t before = ShownIds().size();
        Control<QPushButton>(CSetupWizard::PAGE_CHECK, CCheckDevicePage::IDC_CHECK).click();
        ASSERT_GT(ShownIds().size(), before);
        EXPECT_EQ(ShownIds().back(), c.nLast);
        if (c.nLast == 4809)
        {
            EXPECT_EQ(ui_test::Messages().GetShown().back().request.sText,
                      "The device connection has been successfully verified.");
        }
        if (CEMIReceiver* receiver = Receiver(c.chosen))
            receiver->Release();
        m_wizard.reset();
    }
    // The check changed nothing in the library.
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Rx A 1", "ZR-Simulator 2"}));
    EXPECT_EQ(AssetAddresses()[SECOND_DRIVER], "4");
}

// A driver error while the check connects is reported by the receiver and
// answered as an unverified device, not a crash; the wizard is then left by
// Cancel.
TEST_F(SetupWizardTest, CheckDeviceWithADriverErrorAnswersAndTheWizardIsLeft)
{
    std::shared_ptr<IKorbelObject> held;
    ASSERT_EQ(m_setup.server->GetAssetByName(CURRENT, held), AS_S_OK);
    ASSERT_TRUE(
        QueryKorbelInterface<ISimulatorControl>(*held)->SetFailure("Initialize", RCV_E_FAIL));
    CSetupWizard& wizard = Open();
    ASSERT_TRUE(Choose(CURRENT, CURRENT));
    wizard.next();
    const size_t before = ShownIds().size();
    Control<QPushButton>(CSetupWizard::PAGE_CHECK, CCheckDevicePage::IDC_CHECK).click();
    const std::vector<unsigned int> ids = ShownIds();
    EXPECT_EQ(
        std::vector<unsigned int>(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end()),
        (std::vector<unsigned int>{4816, 4810}));
    wizard.reject();
    EXPECT_FALSE(wizard.isVisible());
    if (CEMIReceiver* receiver = Receiver(CURRENT))
        receiver->Release();
    held.reset();
    m_setup.server->ReleaseAssetByName(CURRENT);
}

TEST_F(SetupWizardTest, WithoutReceiversFolderPagesAreEmptyAndFinishChangesNothing)
{
    m_app.m_pTreeNodePair = nullptr;
    CSetupWizard& wizard = Open();
    EXPECT_EQ(wizard.pGetReceiversNode(), nullptr);
    EXPECT_EQ(
        Control<QComboBox>(CSetupWizard::PAGE_SELECT, CSelectReceiverPage::IDC_CURRENT).count(), 0);
    EXPECT_EQ(Control<QListWidget>(CSetupWizard::PAGE_SELECT, CSelectReceiverPage::IDC_NEW).count(),
              0);
    wizard.GetSelectPage().m_sNewReceiver = SECOND_DRIVER;
    wizard.OnCheckDevice();
    wizard.accept();
    EXPECT_TRUE(ShownIds().empty());
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Rx A 1", "ZR-Simulator 2"}));
}

namespace
{
// Start-up steps that only run the wizard.
class WizardOnlySteps : public CShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void AttachSession(CMainAppApp&, CSession*) override {}
    bool bNewTestFromSetup(CMainAppApp&, bool) override { return true; }
    void SelectOutlookFolder(CMainAppApp&, int) override {}
};
} // namespace

TEST(SetupWizardStartUp, RunWizardOpensItOnceAtStartUp)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    ConfigHome config;
    CProfileStore profile(profile_keys::APPLICATION);
    ASSERT_TRUE(profile.WriteProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, 1));
    // Closes the wizard once it shows (events may run before it exists).
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout,
                     [&]
                     {
                         auto* wizard =
                             dynamic_cast<CSetupWizard*>(QApplication::activeModalWidget());
                         if (!wizard)
                             return;
                         closer.stop();
                         shown = wizard->windowTitle();
                         wizard->reject();
                     });
    closer.start(10);
    WizardOnlySteps steps;
    CMainAppApp app(&steps);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(shown, "Receiver Setup Wizard");
    EXPECT_EQ(profile.GetProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, -1), 0);
    app.ExitInstance();
}
