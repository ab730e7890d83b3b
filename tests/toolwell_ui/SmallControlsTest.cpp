/*
 * Tests small Qt controls against a main window whose status bar has a message pane and two panes,
 * 120 and 80 wide. Every message sent to that window is recorded through WindowProc. The fixture
 * sets the language to ENU, makes the window the fake application's main window and shows it, so
 * controls that look for an owner or a status bar find them. The tests cover a colour control that
 * replaces a placeholder found by object name, progress bars placed inside a status pane, tool-tip
 * sizing, and a picture of all the controls in one form.
 */
#include "lexicon/Lexicon.h"
#include "platform/MessageTarget.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "toolwell/ui/ColorPickerCtrl.h"
#include "toolwell/ui/DateEdit.h"
#include "toolwell/ui/EMCToolTip.h"
#include "toolwell/ui/NumericEdit.h"
#include "toolwell/ui/PaneStatusBar.h"
#include "toolwell/ui/ProgressBar.h"
#include "widgery/ui/ColourPicker.h"
#include "widgery/ui/EditEx.h"
#include "widgery/ui/FlatComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

namespace
{
// A main window with a status bar of a message pane and two panes, that
// records the messages its controls send.
class CTestMainWindow : public QMainWindow, public CMessageTarget
{
public:
    CTestMainWindow()
    {
        m_pStatus = new CPaneStatusBar({120, 80}, this);
        setStatusBar(m_pStatus);
        setCentralWidget(new QWidget);
        resize(500, 300);
    }
    CPaneStatusBar* m_pStatus;
    std::vector<std::pair<UINT, LPARAM>> received;

protected:
    // It keeps the message and lParam, ignores wParam and always answers 0.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        received.emplace_back(message, lParam);
        return 0;
    }
};

// A colour control whose colour dialog answers from the test.
class CTestColorCtrl : public CColorPickerCtrl
{
public:
    std::optional<QColor> answer;

protected:
    // An empty answer acts like cancelling the colour dialog. A set answer becomes the chosen
    // colour.
    bool bChooseColor(QColor& colour) override
    {
        if (!answer)
            return false;
        colour = *answer;
        return true;
    }
};

class SmallControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_app.m_pMainWnd = &m_main;
        m_main.show();
        // Processing events lets the window lay out, so status panes have real rectangles before a
        // test reads them.
        QApplication::processEvents();
    }

    CFakeApplication m_app;
    CTestMainWindow m_main;
};
} // namespace

TEST_F(SmallControls, ColorPickerCtrlTakesThePlaceholdersPlaceAndTellsItsOwner)
{
    // The placeholder is named by the control id. Create finds it by that name, hides it and takes
    // its geometry.
    auto* placeholder = new QLabel("placeholder", m_main.centralWidget());
    placeholder->setObjectName("1050");
    placeholder->setGeometry(10, 10, 150, 24);
    auto* ctrl = new CTestColorCtrl;
    ASSERT_TRUE(ctrl->Create(1050, &m_main, RGB(255, 0, 0)));
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(ctrl->geometry(), QRect(10, 10, 150, 24));
    // The control renames itself "100". Its notify message is 0x8000 plus the id, and the owner
    // receives that message.
    EXPECT_EQ(ctrl->objectName(), "100");
    EXPECT_EQ(ctrl->GetNotifyMessage(), 0x8000u + 1050);
    auto* button = ui_test::pFindControl<QPushButton>(ctrl, 103);
    auto* swatch = ui_test::pFindControl<QWidget>(ctrl, 102);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(swatch, nullptr);
    EXPECT_NE(ui_test::pFindControl<QWidget>(ctrl, 101), nullptr);
    EXPECT_EQ(button->text(), "...");
    // For a 150×24 field, the button sits at x = 117, y = 3 and measures 29×17. The swatch starts
    // at x = 3 and is 150 − 33 − 6 = 111 wide, so it ends 3 px before the button.
    EXPECT_EQ(button->geometry(), QRect(150 - 33, 3, 29, 24 - 7));
    EXPECT_EQ(swatch->geometry(), QRect(3, 3, 150 - 33 - 6, 24 - 7));

    // Disabling reaches only the button; the control itself and the swatch stay enabled.
    ctrl->EnableWindow(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(ctrl->isEnabled());
    EXPECT_TRUE(swatch->isEnabled());
    ctrl->EnableWindow(true);

    // A cancelled choice sends nothing. A chosen colour is stored and sent once, with lParam 0.
    ctrl->OnChooseColor(); // Cancel
    EXPECT_TRUE(m_main.received.empty());
    ctrl->answer = QColor(0, 128, 255);
    button->click();
    EXPECT_EQ(ctrl->GetColor(), RGB(0, 128, 255));
    ASSERT_EQ(m_main.received.size(), 1u);
    EXPECT_EQ(m_main.received[0].first, 0x8000u + 1050);
    EXPECT_EQ(m_main.received[0].second, 0);

    // No placeholder is named 9999, so Create fails.
    EXPECT_FALSE(CColorPickerCtrl().Create(9999, &m_main, 0));
}

TEST_F(SmallControls, AProgressBarWithoutTextFillsItsPaneButATenthAboveAndBelow)
{
    m_main.m_pStatus->SetPaneText(1, "before");
    CProgressBar bar("", 100, 100, false, 1);
    ASSERT_TRUE(bar.bHasWindow());
    QApplication::processEvents();
    const QRect pane = m_main.m_pStatus->GetItemRect(1);
    ASSERT_GT(pane.height(), 10);
    // For example, a pane 20 high gives a tenth of 2. The bar sits 2 below the pane's top, is 16
    // high and spans the full pane width.
    const int tenth = pane.height() / 10;
    EXPECT_EQ(bar.GetControl()->geometry(),
              QRect(pane.left(), pane.top() + tenth, pane.width(), pane.height() - 2 * tenth));
    EXPECT_TRUE(bar.SetPos(40));
    EXPECT_EQ(bar.GetControl()->value(), 40);
    // A position past the range is clamped to its upper end, 100.
    EXPECT_TRUE(bar.SetPos(400));
    EXPECT_EQ(bar.GetControl()->value(), 100);
    // With range 0 to 10 and step 4, a step from 8 would reach 12, which is past the end, so the
    // bar starts over at 0.
    EXPECT_TRUE(bar.SetRange(0, 10, 4));
    EXPECT_TRUE(bar.SetPos(8));
    EXPECT_TRUE(bar.StepIt());
    EXPECT_EQ(bar.GetControl()->value(), 0) << "past the end the bar starts over";
    // SetBarColour returns the colour it replaces, so the first call returns CLR_DEFAULT.
    EXPECT_EQ(bar.SetBarColour(RGB(0, 0, 255)), CLR_DEFAULT);
    EXPECT_EQ(bar.SetBarColour(RGB(0, 255, 0)), RGB(0, 0, 255));

    // Clear hides the bar and gives pane 1 back the text it had before.
    bar.Clear();
    EXPECT_TRUE(bar.GetControl()->isHidden());
    EXPECT_EQ(m_main.m_pStatus->GetPaneText(1), "before");
}

TEST_F(SmallControls, ATextComesBeforeTheBarAndClearingPaneZeroShowsReady)
{
    CProgressBar bar("Sweeping", 50, 100, true, 0);
    ASSERT_TRUE(bar.bHasWindow());
    QApplication::processEvents();
    EXPECT_EQ(m_main.m_pStatus->GetPaneText(0), "Sweeping");
    const QRect pane = m_main.m_pStatus->GetItemRect(0);
    const QFontMetrics metrics(m_main.m_pStatus->font());
    // The bar starts four space widths after the text. Its width is the stated 50 percent of the
    // rest of the pane. For example, a pane from 0 to 200 with left = 80 gives (200 − 80) × 50 /
    // 100 = 60.
    const int left =
        pane.left() + metrics.horizontalAdvance("Sweeping") + 4 * metrics.horizontalAdvance(' ');
    EXPECT_EQ(bar.GetControl()->geometry().left(), left);
    EXPECT_EQ(bar.GetControl()->geometry().width(), (pane.left() + pane.width() - left) * 50 / 100);
    bar.Clear();
    // Clearing pane 0 shows "Ready" instead of restoring the earlier text.
    EXPECT_EQ(m_main.m_pStatus->GetPaneText(0), "Ready");
}

TEST_F(SmallControls, WithoutAStatusBarThereIsNoBar)
{
    // Without a main window there is no status bar, so the bar has no window. SetPos and StepIt
    // fail, and SetBkColour returns CLR_DEFAULT.
    m_app.m_pMainWnd = nullptr;
    CProgressBar bar("x", 100, 100, false, 0);
    EXPECT_FALSE(bar.bHasWindow());
    EXPECT_FALSE(bar.SetPos(3));
    EXPECT_FALSE(bar.StepIt());
    EXPECT_EQ(bar.SetBkColour(RGB(1, 2, 3)), CLR_DEFAULT);
    m_app.m_pMainWnd = &m_main;
    // Only panes 0 to 2 exist, so asking for pane 7 fails even with a status bar present.
    EXPECT_FALSE(CProgressBar().Create("x", 100, 100, false, 7)) << "no pane 7";
}

TEST_F(SmallControls, ToolTipLabelMeasuresItsText)
{
    // The tip shows itself at once, in an 8-point font, with 2 px added to both the text's advance
    // width and its line height.
    CEMCToolTip tip("Peak 1: 52.3 dBuV", m_main.centralWidget());
    EXPECT_EQ(tip.objectName(), "101");
    EXPECT_TRUE(tip.isVisible());
    const QFontMetrics metrics(tip.font());
    EXPECT_EQ(tip.font().pointSize(), 8);
    EXPECT_EQ(tip.GetLabelWidth(), metrics.horizontalAdvance("Peak 1: 52.3 dBuV") + 2);
    EXPECT_EQ(tip.GetLabelHeight(), metrics.height() + 2);
}

// With --png=<folder>: small-controls.png, a form with each control and a
// progress bar in the status bar.
TEST_F(SmallControls, PictureOfAFormWithEachControl)
{
    // Each control goes into one form row. The colour control is created after the form has been
    // laid out, because it takes its placeholder's geometry.
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    auto* number = new CNumericEdit;
    number->setText("2345.7");
    layout->addRow("Numeric edit", number);
    auto* date = new CDateEdit;
    date->setText("3/5/2024 2:30:00 PM");
    layout->addRow("Date edit", date);
    auto* placeholder = new QLabel;
    placeholder->setObjectName("1050");
    placeholder->setMinimumWidth(150);
    placeholder->setFixedHeight(26);
    layout->addRow("Colour field", placeholder);
    auto* picker = new CColourPicker;
    picker->setText("Trace");
    picker->SetColour(RGB(0x32, 0xCD, 0x32));
    layout->addRow("Colour picker", picker);
    auto* flat = new CFlatComboBox;
    for (const char* unit : {"dBuV", "dBm", "dBuV/m"})
        flat->AddString(unit);
    layout->addRow("Flat combo box", flat);
    auto* edit = new CEditEx;
    edit->setMaximumHeight(60);
    edit->Append("Command sent: *IDN?\r\nAnswer: ZR-Simulator");
    layout->addRow("Log", edit);
    m_main.setCentralWidget(form);
    m_main.resize(420, 330);
    QApplication::processEvents();
    auto* ctrl = new CColorPickerCtrl;
    ASSERT_TRUE(ctrl->Create(1050, form, RGB(0xFF, 0xD7, 0x00)));
    auto* tip = new CEMCToolTip("Peak 1: 52.3 dBuV", form);
    tip->MoveTo(QPoint(260, 6));
    CProgressBar bar("Sweeping", 100, 100, true, 0);
    bar.SetPos(60);
    // The unit texts go into panes 1 and 2, so the picture shows all three panes filled.
    m_main.m_pStatus->SetPaneText(1, "MHz");
    m_main.m_pStatus->SetPaneText(2, "dBuV");
    EXPECT_TRUE(ui_test::SavePng(m_main, "small-controls"));
}
