// The measure process view and the measure band view with its detector
// sheet, over a real test: what they show, what storing them writes, and
// how a path change fits the band's range.

#include "devices/Device.h"
#include "devices/SignalPath.h"
#include "ordovan/Band.h"
#include "support/ReceiverState.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/measure/MeasureDetectorPropsPage.h"
#include "vistal/ui/measure/MeasureDetectorPropsSheet.h"
#include "vistal/ui/measure/MeasureProcessView.h"
#include "vistal_measure/MeasureFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <memory>

using MeasureViewsTest = MeasureFixture;

namespace
{
QString Text(QWidget& form, int id)
{
    auto* edit = ui_test::pFindControl<QLineEdit>(&form, id);
    return edit ? edit->text() : QStringLiteral("<none>");
}
} // namespace

// Both views must come back from the view factory under their own class name, so a stored view
// name can be read back into the same class.
TEST_F(MeasureViewsTest, TheViewsAreMadeByTheirStoredNames)
{
    for (const char* name : {"CMeasureProcessView", "CMeasureBandView"})
    {
        std::unique_ptr<CTreeNodeView> view(view_factory::pCreateView(name));
        EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, name);
    }
}

// Only two radios exist. UPDATE_PROMPT has none of its own, so it shows as "if larger" and storing
// writes UPDATE_ONLY_IF_LARGER. The other two rules show their own radio and are written back
// unchanged. The prompt flag and message set on the process must pass through storing untouched.
TEST_F(MeasureViewsTest, TheProcessViewShowsTwoUpdateRulesAndStoresWhatItShows)
{
    struct Case
    {
        CMeasureProcess::UPDATE_CRITERIA stored;
        int shownRadio;
        CMeasureProcess::UPDATE_CRITERIA written;
    };
    const Case cases[] = {
        {CMeasureProcess::UPDATE_ALWAYS, CMeasureProcessView::IDC_ALWAYS,
         CMeasureProcess::UPDATE_ALWAYS},
        {CMeasureProcess::UPDATE_ONLY_IF_LARGER, CMeasureProcessView::IDC_IF_LARGER,
         CMeasureProcess::UPDATE_ONLY_IF_LARGER},
        {CMeasureProcess::UPDATE_PROMPT, CMeasureProcessView::IDC_IF_LARGER,
         CMeasureProcess::UPDATE_ONLY_IF_LARGER},
    };
    for (const Case& c : cases)
    {
        // A new process and view for each case, so no setting carries over from the previous one.
        CMeasureProcess process;
        process.SetUpdate(c.stored);
        process.SetPromptBeforeMeasure(true);
        process.SetPromptMessage("Connect the probe");
        CMeasureProcessView view;
        view.DisplayObject(&process, m_pSession.get());
        EXPECT_TRUE(ui_test::pFindControl<QAbstractButton>(&view, c.shownRadio)->isChecked())
            << c.stored;
        // The process must report tune-listen on after storing, so the click has to turn it on;
        // storing reads the check box rather than the old value.
        ui_test::pFindControl<QAbstractButton>(&view, CMeasureProcessView::IDC_TUNE_LISTEN)
            ->click();
        EXPECT_TRUE(view.bUpdateObject());
        EXPECT_EQ(process.eGetUpdate(), c.written) << c.stored;
        EXPECT_TRUE(process.bGetTuneListen());
        EXPECT_TRUE(process.bGetPromptBeforeMeasure());
        EXPECT_EQ(process.sGetPromptMessage(), "Connect the probe");
    }
}

// The band's three detector states are default-constructed. In MHz the 30e6 Hz start shows as 30
// and the 120000 Hz RBW as 120 with "KHz", so bandwidths use kHz when frequencies use MHz. In Hz
// they show as 30e6 and 120e3. Storing must write the RBW and VBW defaults into every state.
TEST_F(MeasureViewsTest, ABandWithoutBandwidthsShowsAndStoresTheDefaultsInTheDisplayUnit)
{
    struct Case
    {
        FREQUNITS unit;
        const char* frequencyLabel;
        const char* bandwidthLabel;
        double start;
        double rbw;
    };
    const Case cases[] = {{FREQ_MHZ, "MHz", "KHz", 30.0, 120.0},
                          {FREQ_HZ, "Hz", "Hz", 30e6, 120e3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequencyLabel);
        // The display unit is set before the view is made, so the view shows this case's unit.
        m_app.m_options.m_eFreqUnit = c.unit;
        CBand band;
        band.SetStartFreq(30e6);
        band.SetPath("Path 1");
        for (unsigned int n = 0; n < 3; ++n)
            band.SetReceiverState(n, CReceiverState());
        CMeasureBandView view;
        view.DisplayObject(&band, m_pSession.get());
        QWidget& form = view.GetForm();
        // The field is parsed with the default locale rather than compared as text, so the check
        // holds whatever decimal separator or digit count the view prints.
        EXPECT_DOUBLE_EQ(QLocale().toDouble(Text(form, CMeasureBandView::IDC_START)), c.start);
        EXPECT_EQ(ui_test::pFindControl<QLabel>(&form, CMeasureBandView::IDC_START_UNIT)->text(),
                  c.frequencyLabel);
        EXPECT_EQ(
            ui_test::pFindControl<QComboBox>(&form, CMeasureBandView::IDC_PATH)->currentText(),
            "Path 1");
        // Each detector page must show the same default RBW and unit label, so the three states
        // are checked one page at a time.
        for (int n = 0; n < CMeasureDetectorPropsSheet::PAGE_COUNT; ++n)
        {
            view.GetDetectorSheet().setCurrentIndex(n);
            CMeasureDetectorPropsPage& page = view.GetDetectorSheet().GetPage(n);
            EXPECT_DOUBLE_EQ(QLocale().toDouble(Text(page, CMeasureDetectorPropsPage::IDC_RBW)),
                             c.rbw)
                << n;
            EXPECT_EQ(ui_test::pFindControl<QLabel>(&page, CMeasureDetectorPropsPage::IDC_RBW_UNIT)
                          ->text(),
                      c.bandwidthLabel)
                << n;
        }
        // Storing converts the shown values back to Hz: 30 in MHz or 30e6 in Hz both give 30e6.
        ASSERT_TRUE(view.bUpdateObject());
        EXPECT_DOUBLE_EQ(band.dGetStartFreq(), 30e6);
        for (unsigned int n = 0; n < 3; ++n)
        {
            EXPECT_FLOAT_EQ(band.GetReceiverState(n).fGetRBW(), 120000.0f) << n;
            EXPECT_FLOAT_EQ(band.GetReceiverState(n).fGetVBW(), 300000.0f) << n;
        }
        EXPECT_FLOAT_EQ(band.fGetAutoRangeDwellTime(), -99999.0f);
    }
}

// A band with start and stop of 0 counts as unset. Choosing Path 1, whose cable corrections span 9
// kHz to 3 GHz, fills the fields in MHz: 9e3/1e6 = 0.009 and 3e9/1e6 = 3000. The band itself keeps
// its old values until bUpdateObject, which then writes Hz and the new path.
TEST_F(MeasureViewsTest, APathChangeFitsAnUnsetRangeToWhatThePathCovers)
{
    // A cable with corrections from 9 kHz to 3 GHz in "Path 1", and a
    // second path without one.
    auto* cable = new CDevice;
    cable->SetName("Cable");
    cable->SetType(CDevice::TYPE_CABLE);
    cable->pGetAmpCorrection()->Insert(CFreqAmp(9e3, 1.0f, false));
    cable->pGetAmpCorrection()->Insert(CFreqAmp(3e9, 1.0f, false));
    m_pSession->pGetPath("Path 1")->CFolder::AddSubNode(cable);
    auto* other = new CSignalPath;
    other->SetName("Path 2");
    // The paths tree is only exposed as const, so the cast is needed to add the second path. The
    // combo then lists Path 1 at index 0 and Path 2 at index 1.
    const_cast<CTreeNode*>(m_pSession->pGetPaths())->AddSubNode(other);

    CBand band;
    band.SetStartFreq(0.0);
    band.SetStopFreq(0.0);
    band.SetPath("Path 2");
    CMeasureBandView view;
    view.DisplayObject(&band, m_pSession.get());
    auto* paths = ui_test::pFindControl<QComboBox>(&view.GetForm(), CMeasureBandView::IDC_PATH);
    ASSERT_EQ(paths->currentText(), "Path 2");
    // Index 0 is "Path 1"; the switch alone must refill start and stop from that path's cable.
    paths->setCurrentIndex(0);
    EXPECT_EQ(Text(view.GetForm(), CMeasureBandView::IDC_START), "0.009");
    EXPECT_EQ(Text(view.GetForm(), CMeasureBandView::IDC_STOP), "3000");
    // The band changes when the view is stored.
    EXPECT_DOUBLE_EQ(band.dGetStopFreq(), 0.0);
    ASSERT_TRUE(view.bUpdateObject());
    EXPECT_DOUBLE_EQ(band.dGetStartFreq(), 9e3);
    EXPECT_DOUBLE_EQ(band.dGetStopFreq(), 3e9);
    EXPECT_EQ(band.sGetPath(), "Path 1");
    // A path that covers nothing leaves the range alone.
    paths->setCurrentIndex(1);
    EXPECT_EQ(Text(view.GetForm(), CMeasureBandView::IDC_STOP), "3000");
}

// A non-number on a detector page is reported but does not stop the store: the view's own sweep
// time is still written, and the states keep their dwell times. A non-number in a field of the
// view itself makes bUpdateObject fail.
TEST_F(MeasureViewsTest, ARefusedNumberOnADetectorPageStillLetsTheBandBeWritten)
{
    CBand band;
    band.SetPath("Path 1");
    for (unsigned int n = 0; n < 3; ++n)
    {
        CReceiverState state;
        // Dwell times 1, 2 and 3 let each state be told apart after storing.
        state.SetDwellTime(1.0f + static_cast<float>(n));
        band.SetReceiverState(n, state);
    }
    CMeasureBandView view;
    view.DisplayObject(&band, m_pSession.get());
    CMeasureDetectorPropsPage& peak = view.GetDetectorSheet().GetPage(0);
    ui_test::pFindControl<QLineEdit>(&peak, CMeasureDetectorPropsPage::IDC_DWELL)->setText("x");
    ui_test::pFindControl<QLineEdit>(&view.GetForm(), CMeasureBandView::IDC_SWEEP_TIME)
        ->setText("0.7");
    EXPECT_TRUE(view.bUpdateObject());
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{"Dwell Time must be a number"});
    EXPECT_FLOAT_EQ(band.GetReceiverState(0).fGetDwellTime(), 1.0f);
    EXPECT_FLOAT_EQ(band.GetReceiverState(2).fGetDwellTime(), 3.0f);
    EXPECT_FLOAT_EQ(band.fGetAutoRangeSweepTime(), 0.7f);

    // A refused number on the view refuses the update.
    ui_test::ResetMessages();
    // Messages were reset just before, so only this refusal's text is compared.
    ui_test::pFindControl<QLineEdit>(&view.GetForm(), CMeasureBandView::IDC_STOP)->setText("y");
    EXPECT_FALSE(view.bUpdateObject());
    EXPECT_EQ(ui_test::Messages().GetTexts(),
              std::vector<CString>{"Stop Frequency must be a number"});
}
