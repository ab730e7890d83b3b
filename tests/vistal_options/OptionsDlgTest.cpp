#include "vistal/ui/OptionsDlg.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "toolwell/AppOptions.h"
#include "units/Units.h"
#include "vistal/ui/OptionsPageGeneral.h"
#include "vistal/ui/OptionsPageTune.h"
#include "widgery/ui/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
using Tune = COptionsPageTune;
using General = COptionsPageGeneral;
} // namespace

// A test whose tune settings hold a 5 MHz fixed span with demodulation mode
// 0, options in MHz, and a main window that records the sheet's messages.
class OptionsDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pSession = std::make_unique<CSession>(false);
        CTuneSettings tune;
        tune.m_lTune = 1;
        tune.m_lAutoSpan = 0;
        tune.m_nDemod = DEMOD_NOT_SET;
        tune.m_dSpan = 5000000.0;
        m_pSession->SetTuneSettings(tune);
        m_app.m_pSession = m_pSession.get();
        m_app.m_pMainWnd = &m_main;
        m_options.m_eFreqUnit = FREQ_MHZ;
    }

    void TearDown() override
    {
        m_pDlg.reset();
        m_app.m_pSession = nullptr;
    }

    COptionsDlg& Open()
    {
        m_pDlg = std::make_unique<COptionsDlg>("", nullptr, 0);
        m_pDlg->LoadObject(&m_options);
        m_pDlg->Create();
        return *m_pDlg;
    }

    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pDlg->GetPage(m_pDlg->GetActiveIndex()), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // The lParams of the messages of that number, in order.
    std::vector<LPARAM> Sent(UINT message) const
    {
        std::vector<LPARAM> states;
        for (const auto& received : m_main.GetReceived())
            if (received.message == message)
                states.push_back(received.lParam);
        return states;
    }

    const CTuneSettings& Stored() const { return m_pSession->GetTuneSettings(); }

    ConfigHome m_home;
    CFakeApplication m_app;
    CRecordingTarget m_main;
    CAppOptions m_options;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<COptionsDlg> m_pDlg;
};

TEST_F(OptionsDlgTest, ShowsSpanInTheChosenUnitAndStoresItInHz)
{
    COptionsDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), "Options");
    const char* tabs[] = {"Tune / Demod", "Directories", "General"};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(dlg.GetPageTitle(n), tabs[n]);
    EXPECT_EQ(Control<QLineEdit>(Tune::IDC_SPAN)->text(), "5");
    EXPECT_FALSE(Control<QAbstractButton>(Tune::IDC_DEMOD)->isChecked());
    EXPECT_EQ(Sent(WM_TUNE_OPTION_CHANGED), std::vector<LPARAM>{1});

    dlg.SetActivePage(2);
    auto* freq = Control<QComboBox>(General::IDC_FREQ_UNIT);
    const int kHz = freq->findData(FREQ_KHZ);
    ASSERT_GE(kHz, 0);
    freq->setCurrentIndex(kHz);
    Q_EMIT freq->activated(kHz);
    dlg.SetActivePage(0);
    EXPECT_EQ(Control<QLineEdit>(Tune::IDC_SPAN)->text(), "5000");
    EXPECT_EQ(Control<QLabel>(Tune::IDC_SPAN_UNIT)->text(),
              ToQString(LexLoadString(FREQ_KHZ)));

    dlg.OnOK();
    ASSERT_EQ(dlg.result(), IDOK);
    dlg.StoreAccepted();
    EXPECT_EQ(m_options.m_eFreqUnit, FREQ_KHZ);
    EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
    EXPECT_EQ(Stored().m_nDemod, DEMOD_OFF);
    EXPECT_EQ(Stored().m_lTune, 1);
}

TEST_F(OptionsDlgTest, CancelKeepsOptionsAndTestAndResendsTheStoredStates)
{
    const CAppOptions before = m_options;
    COptionsDlg& dlg = Open();
    Control<QAbstractButton>(Tune::IDC_TUNE)->click();
    Control<QLineEdit>(Tune::IDC_SPAN)->setText("7");
    dlg.SetActivePage(2);
    Control<QLineEdit>(General::IDC_UNDO)->setText("3");
    dlg.OnCancel();

    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(m_options.m_nUndoStackSize, before.m_nUndoStackSize);
    EXPECT_EQ(m_options.m_eFreqUnit, before.m_eFreqUnit);
    EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
    EXPECT_EQ(Stored().m_lTune, 1);
    // Opened on, clicked off, back to the stored state.
    EXPECT_EQ(Sent(WM_TUNE_OPTION_CHANGED), (std::vector<LPARAM>{1, 0, 1}));
    EXPECT_EQ(Sent(WM_DEMOD_OPTION_CHANGED), std::vector<LPARAM>{0});
}

// Pages never shown write back what they were given; the demodulation mode
// is shown on for any mode but 0 and 1 and stored as 2 or 1.
TEST_F(OptionsDlgTest, UnshownPagesKeepTheirValues)
{
    const std::pair<int, int> modes[] = {
        {DEMOD_NOT_SET, DEMOD_OFF}, {DEMOD_OFF, DEMOD_OFF}, {DEMOD_ON, DEMOD_ON}, {7, DEMOD_ON}};
    m_options.m_eSeparator = 3;
    m_options.m_sResourceFile = "Other.rdb";
    for (auto [stored, after] : modes)
    {
        CTuneSettings tune = Stored();
        tune.m_nDemod = stored;
        m_pSession->SetTuneSettings(tune);
        COptionsDlg& dlg = Open();
        dlg.OnOK();
        dlg.StoreAccepted();
        EXPECT_EQ(Stored().m_nDemod, after) << stored;
        EXPECT_DOUBLE_EQ(Stored().m_dSpan, 5000000.0);
        EXPECT_EQ(m_options.m_eSeparator, 3);
        EXPECT_EQ(m_options.m_sResourceFile, "Other.rdb");
    }
}
