// Every receiver command of the main program's window (the Receiver menu's
// entries, the Tune and Demod boxes, a click on a signal's row header in the
// list with tuning on), given on the simulated receiver "Rx" of the asset
// server program the bus starts: while another program (a client of its own
// on the bus) has the receiver's control, and with the server killed before
// each command (a new server started by the command, or none that the bus
// can start). Nothing of the receiver leaves a command: each is told once at
// most (that the other program uses the receiver, or that the server
// ended, or that the receiver cannot be reached), the receiver is given
// back, and the program goes on. A connect another program's control
// refused is initialised by the first hold that has the control. Each case
// on a private session bus whose service folder is the build tree's.

#include "ServerKilledFixture.h"

#include "devices/ReceiverCommandHold.h"
#include "korbelhost/KorbelControl.h"
#include "korbelhost/StateCount.h"
#include "mainapp/GraphListView.h"
#include "ordovan/Signal.h"
#include "support/TuneSettings.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMouseEvent>

#include <functional>
#include <string>
#include <vector>

namespace receiver_commands_elsewhere
{
constexpr const char* IN_USE = "Rx is in use by another program (Other lab program, process "
                               "4242). Nothing was changed: try again once that program has "
                               "finished with the receiver.";

// A command as the user gives it.
struct Command
{
    const char* name;
    std::function<void(CMainFrame&)> give;
};

// A left click (press and release) at a point of a widget.
void Click(QWidget* pWidget, const QPoint& at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
        QMouseEvent event(type, QPointF(at), pWidget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pWidget, &event);
    }
}

// The Receiver menu's entries, the Tune and Demod boxes clicked, and the
// signal list's tune: a click on the first row's header.
std::vector<Command> Commands()
{
    std::vector<Command> commands;
    const std::pair<const char*, unsigned int> menu[] = {
        {"Remote", CMainFrame::ID_RECEIVER_REMOTE},
        {"Local", CMainFrame::ID_RECEIVER_LOCAL},
        {"Receiver Marker to Signal List", 32856},
        {"Get Receiver Trace", 32788},
        {"Preamp On", 32961},
        {"Preamp Off", 32959},
        {"Max Hold On", 32972},
        {"Max Hold Off", 32974},
    };
    for (const auto& [name, id] : menu)
        commands.push_back({name, [id](CMainFrame& frame) { frame.OnCommand(id); }});
    for (const auto& [name, id] :
         {std::pair{"Tune", CMainFrame::IDC_TUNE}, std::pair{"Demod", CMainFrame::IDC_DEMOD}})
        commands.push_back({name, [name = std::string(name)](CMainFrame& frame)
                            {
                                // Ticked and unticked, or the other way.
                                for (QCheckBox* box : frame.findChildren<QCheckBox*>())
                                    if (box->text().contains(name.c_str()))
                                        for (int i = 0; i < 2 && box->isEnabled(); ++i)
                                            box->click();
                            }});
    commands.push_back(
        {"a signal's row header", [](CMainFrame& frame)
         {
             auto* list =
                 dynamic_cast<CSignalListView*>(frame.pGetGraphListView()->pGetListTarget());
             ASSERT_NE(list, nullptr);
             QHeaderView* header = list->verticalHeader();
             Click(header->viewport(),
                   QPoint(header->width() / 2, header->sectionViewportPosition(0) + 2));
         }});
    return commands;
}

class ReceiverCommandsElsewhereTest : public ServerKilledTest
{
protected:
    void SetUp() override
    {
        // The window's list is the program's signal list view.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        ServerKilledTest::SetUp();
        Test().Insert(new CSignal(48e6, -62.0f));
        CTuneSettings tune(Test().GetTuneSettings());
        tune.m_lTune = 1;
        Test().SetTuneSettings(tune);
        Frame().SetTuneChecksFrom(Test());
        Frame().show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        ServerKilledTest::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    // Gives the command; the boxes it showed. Nothing may leave it, and it
    // gives the receiver back.
    std::vector<std::string> Give(const Command& command)
    {
        const std::size_t before = m_messages.GetTexts().size();
        EXPECT_NO_THROW(command.give(Frame())) << command.name;
        QApplication::processEvents();
        CObject other;
        EXPECT_EQ(m_pReceiver->pSetControllingObject(&other, true, 0), &other) << command.name;
        m_pReceiver->pSetControllingObject(&other, false, 0);
        std::vector<std::string> texts;
        const std::vector<CString> all = m_messages.GetTexts();
        for (std::size_t i = before; i < all.size(); ++i)
            texts.push_back(all[i].str());
        return texts;
    }
};

// Another program has the receiver's control: each command that reaches the
// receiver is told once that the other program uses it, the others say
// nothing; once the other program has given it back, the commands go
// through without a word.
TEST_F(ReceiverCommandsElsewhereTest, AReceiverAnotherProgramHoldsIsToldOnceByEachCommand)
{
    auto other = std::make_shared<CKorbelServerProxy>();
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(other->GetAssetByName("Rx", object), AS_S_OK);
    auto* control = QueryKorbelInterface<IKorbelControl>(*object);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->TakeControl("Other lab program, process 4242"), ASSET_S_OK);

    int told = 0;
    for (const Command& command : Commands())
    {
        const std::vector<std::string> boxes = Give(command);
        EXPECT_THAT(boxes, ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(IN_USE)))
            << command.name;
        told += static_cast<int>(boxes.size());
    }
    // Marker, the preamplifier and max hold each way, the signal's tune.
    EXPECT_EQ(told, 6);

    ASSERT_EQ(control->GiveControl(), ASSET_S_OK);
    for (const Command& command : Commands())
    {
        EXPECT_THAT(Give(command), ::testing::IsEmpty()) << command.name;
    }
    object.reset();
    EXPECT_EQ(other->ReleaseAssetByName("Rx"), AS_S_OK);
}

// The measure sheet's receiver page reads the receiver while another
// program has its control: the first connect's initialisation is refused,
// told once, and the page's reads go on over the connection, which the
// program keeps uninitialised. Once the other program has given the control
// back, the first hold that has it initialises the instrument before its
// other calls: Receiver > Preamp On makes two changes the server counts
// (the initialisation and the preamplifier), without a word, and the
// instrument holds the program's setting.
TEST_F(ReceiverCommandsElsewhereTest, ARefusedConnectIsInitialisedByTheFirstHoldWithTheControl)
{
    auto other = std::make_shared<CKorbelServerProxy>();
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(other->GetAssetByName("Rx", object), AS_S_OK);
    auto* control = QueryKorbelInterface<IKorbelControl>(*object);
    auto* counter = QueryKorbelInterface<IStateCount>(*object);
    auto* instrument = QueryKorbelInterface<IEMIReceiver>(*object);
    ASSERT_TRUE(control && counter && instrument);
    ASSERT_EQ(control->TakeControl("Other lab program, process 4242"), ASSET_S_OK);

    const std::size_t before = m_messages.GetTexts().size();
    {
        auto sheet = std::make_shared<CMeasureDlg>(&Test(), nullptr, "", 0);
        sheet->Create();
        sheet->SetActivePage(2);
        sheet->SetActivePage(0);
        QApplication::processEvents();
    }
    std::vector<std::string> told;
    for (std::size_t i = before; i < m_messages.GetTexts().size(); ++i)
        told.push_back(m_messages.GetTexts()[i].str());
    EXPECT_THAT(told, ::testing::ElementsAre(IN_USE));
    EXPECT_TRUE(m_pReceiver->IsConnected()) << "the sheet's connection was not kept";

    std::uint64_t counted = 0;
    ASSERT_EQ(counter->GetStateCount(counted), ASSET_S_OK);
    ASSERT_EQ(control->GiveControl(), ASSET_S_OK);
    EXPECT_THAT(Give({"Preamp On", [](CMainFrame& frame) { frame.OnCommand(32961); }}),
                ::testing::IsEmpty());
    std::uint64_t now = 0;
    ASSERT_EQ(counter->GetStateCount(now), ASSET_S_OK);
    EXPECT_EQ(now - counted, 2u);
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(instrument->GetState(&state), RCV_S_OK);
    EXPECT_EQ(state.bUsePreAmp, 1);
    object.reset();
    EXPECT_EQ(other->ReleaseAssetByName("Rx"), AS_S_OK);
}

class ReceiverCommandsServerKilled : public ReceiverCommandsElsewhereTest,
                                     public ::testing::WithParamInterface<KillMoment>
{
};

// The server killed before each command: the command reaches a new server
// (told at most that the server ended), or, while the bus can start none, is
// told once at most that the receiver cannot be reached.
TEST_P(ReceiverCommandsServerKilled, EachCommandIsToldOnceAtMostAndTheProgramGoesOn)
{
    for (const Command& command : Commands())
    {
        // The receiver's connection lost with the server (a command closes
        // it at its end, so it is connected first).
        {
            CObject connecting;
            const CReceiverCommandHold hold(*m_pReceiver, &connecting);
            ASSERT_TRUE(m_pReceiver->SystemControl(-1, true)) << command.name;
        }
        const std::uint32_t server = ServerPid();
        ASSERT_NE(server, 0u) << command.name;
        ASSERT_TRUE(bKillAt(server, GetParam())) << command.name;
        const std::vector<std::string> boxes = Give(command);
        EXPECT_LE(boxes.size(), 1u) << command.name << ::testing::PrintToString(boxes);
        if (GetParam() != KillMoment::NO_NEW_SERVER)
        {
            EXPECT_THAT(
                boxes, ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(SERVER_ENDED)))
                << command.name;
        }
        ExpectNoNewServerAndUndo(server);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ReceiverCommandsServerKilled,
                         ::testing::Values(KillMoment::AT_ONCE, KillMoment::NO_NEW_SERVER),
                         [](const ::testing::TestParamInfo<KillMoment>& info)
                         { return std::string(KillMomentName(info.param)); });
} // namespace receiver_commands_elsewhere
