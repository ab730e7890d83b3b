// The signal list view tunes the simulated receiver to a row's signal after
// a release over the grid, when tuning is on and the row's header was pressed.

#include "devices/AssetServerConnection.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/KorbelObject.h"
#include "support/TuneSettings.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/SignalListViewFixture.h"
#include "testsupport/SimulatedSweepTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The default test with the simulated receiver "Rx" on its signal path, its
// calls recorded, and the list view showing one signal at 48 MHz.
class SignalListTuneTest : public SignalListViewFixture
{
protected:
    SignalListTuneTest()
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    }

    void SetUp() override
    {
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        SignalListViewFixture::SetUp();
        simulated_sweep::Build(*m_pSession);
        List().Insert(new CSignal(48e6, -60.0f), nullptr);
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        m_pControl->SetRecording(true);
        ShowView();
    }

    void TearDown() override
    {
        m_pView.reset();
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        SignalListViewFixture::TearDown();
        CAssetServerConnection::SetServerSource({});
    }

    void SetTuning(bool bOn)
    {
        CTuneSettings settings(m_pSession->GetTuneSettings());
        settings.m_lTune = bOn ? 1 : 0;
        m_pSession->SetTuneSettings(settings);
    }

    // A left click (press and release) at a point of a widget.
    static void Click(QWidget* pWidget, const QPoint& at)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent event(type, QPointF(at), pWidget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(pWidget, &event);
        }
    }
    void ClickRowHeader()
    {
        QHeaderView* header = m_pView->verticalHeader();
        Click(header->viewport(),
              QPoint(header->width() / 2, header->sectionViewportPosition(0) + 2));
    }
    void ClickCell()
    {
        Click(m_pView->viewport(), m_pView->visualRect(m_pView->Grid().index(0, 1)).center());
    }

    // The receiver's tune calls since the last look.
    std::vector<std::string> TuneCalls()
    {
        std::vector<std::string> calls;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (call.sOperation == "Tune")
                calls.push_back((call.sOperation + " " + call.sArguments).str());
        m_pControl->ClearRecordedCalls();
        return calls;
    }

    AssetServerSetup m_setup;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
};

TEST_F(SignalListTuneTest, ARowHeaderClickTunesWhenTuningIsOnACellClickDoesNot)
{
    // Automatic span, no uncertainty: 5 MHz either side of the signal.
    const std::vector<std::string> tuned = {"Tune 43000000 53000000"};
    const struct
    {
        const char* what;
        bool bTune;
        bool bRowHeader;
        std::vector<std::string> expected;
    } cases[] = {
        {"tuning on, row header", true, true, tuned},
        {"tuning on, cell", true, false, {}},
        {"tuning off, row header", false, true, {}},
        {"tuning on, row header again", true, true, tuned},
    };
    for (const auto& c : cases)
    {
        SetTuning(c.bTune);
        TuneCalls();
        if (c.bRowHeader)
            ClickRowHeader();
        else
            ClickCell();
        EXPECT_EQ(TuneCalls(), c.expected) << c.what;
    }
}
} // namespace
