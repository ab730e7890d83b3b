/*
 * Tests the colour palette tables and cell navigation of CColourPopup on their own, then
 * CColourPicker driving a popup inside a shown Qt dialog. CPickerDialog is both the picker's
 * parent widget and a CMessageTarget, and it records each message it is sent with the wParam read
 * as a colour and the lParam as an id. CTestPicker replaces the "More Colors" chooser with a
 * test-set answer so that path needs no real dialog. The fixture sets the language, parents a
 * picker named "1234" to the dialog and shows it. Its open helper sets the colour before opening,
 * because the popup's current and chosen cells on opening depend on that colour.
 */
#include "widgery/ui/ColourPicker.h"

#include "lexicon/Lexicon.h"
#include "platform/MessageTarget.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/ColourPopup.h"
#include "widgery/ui/DataExchange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace
{
// A dialog that records what its colour pickers tell it.
class CPickerDialog : public QWidget, public CMessageTarget
{
public:
    // One record per message received, in arrival order.
    struct Told
    {
        UINT message;
        COLORREF colour;
        LPARAM id;
    };
    std::vector<Told> told;

    // Only the message codes, so whole sequences can be compared in one check.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> list;
        for (const Told& t : told)
            list.push_back(t.message);
        return list;
    }

protected:
    // Every message sent to the dialog is recorded and answered with 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        told.push_back({message, static_cast<COLORREF>(wParam), lParam});
        return 0;
    }
};

// A picker whose "More Colors" dialog answers from the test.
class CTestPicker : public CColourPicker
{
public:
    using CColourPicker::CColourPicker;
    std::optional<QColor> customAnswer;

    // With no answer set, returning false is what leaves the picker's colour at its initial value
    // on Confirm.
    bool bChooseCustomColour(QColor& colour) override
    {
        if (!customAnswer)
            return false;
        colour = *customAnswer;
        return true;
    }
};

// Only a key press is sent, synchronously, so its effects are visible when this returns.
void key(QWidget* target, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class ColourPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Palette names come from Lexicon, so the language must load before the picker is built.
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_picker = new CTestPicker(&m_dialog);
        // The tests expect this name as the id carried by each message and as the control id
        // passed to DDX.
        m_picker->setObjectName("1234");
        m_picker->setText("Trace");
        // The layout and picker are children of m_dialog, which deletes them; m_picker is a
        // non-owning pointer.
        auto* layout = new QVBoxLayout(&m_dialog);
        layout->addWidget(m_picker);
        m_dialog.show();
    }

    CColourPopup* open(COLORREF colour)
    {
        // Must precede Open so the popup chooses its starting cells from this colour; the returned
        // popup may be null.
        m_picker->SetColour(colour);
        m_picker->Open();
        return m_picker->GetPopup();
    }

    CPickerDialog m_dialog;
    CTestPicker* m_picker = nullptr;
};
} // namespace

// The palette holds indices 0 to 39 and each has a name id; index 40 is outside it and yields
// CLR_DEFAULT.
TEST(ColourPalette, FortyColoursWithTheirNames)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    struct Case
    {
        int index;
        COLORREF colour;
        const char* name;
    };
    const Case cases[] = {
        {0, RGB(0x00, 0x00, 0x00), "Black"},  {1, RGB(0xA5, 0x2A, 0x00), "Brown"},
        {16, RGB(0xFF, 0x00, 0x00), "Red"},   {26, RGB(0xFF, 0xFF, 0x00), "Yellow"},
        {39, RGB(0xFF, 0xFF, 0xFF), "White"}, {11, RGB(0x00, 0x93, 0x00), "Dark Green"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CColourPopup::GetColour(c.index), c.colour) << c.index;
        EXPECT_EQ(LexLoadString(CColourPopup::GetNameId(c.index)), c.name) << c.index;
    }
    EXPECT_EQ(CColourPopup::GetColour(40), CLR_DEFAULT);
}

// Cells run eight to a row, so Down from 3 reaches 11. Right moves past 39 to the custom cell,
// then the default cell, then 0, and Left reverses this. Up from the first row reaches the default
// cell and Down from the last row the custom cell. A missing entry is passed over: from 39 with
// neither entry, Right goes straight to 0.
TEST(ColourPalette, ArrowsRunGridCustomDefaultFirstColourAndBack)
{
    const int D = CColourPopup::DEFAULT_CELL;
    const int C = CColourPopup::CUSTOM_CELL;
    struct Case
    {
        int from;
        int key;
        bool hasDefault;
        bool hasCustom;
        int to;
    };
    const Case cases[] = {
        {5, Qt::Key_Right, true, true, 6},
        {7, Qt::Key_Right, true, true, 8},
        {39, Qt::Key_Right, true, true, C},
        {C, Qt::Key_Right, true, true, D},
        {D, Qt::Key_Right, true, true, 0},
        {0, Qt::Key_Left, true, true, D},
        {D, Qt::Key_Left, true, true, C},
        {C, Qt::Key_Left, true, true, 39},
        {8, Qt::Key_Left, true, true, 7},
        {3, Qt::Key_Down, true, true, 11},
        {35, Qt::Key_Down, true, true, C},
        {11, Qt::Key_Up, true, true, 3},
        {3, Qt::Key_Up, true, true, D},
        // Entries without text are skipped.
        {39, Qt::Key_Right, true, false, D},
        {39, Qt::Key_Right, false, true, C},
        {C, Qt::Key_Right, false, true, 0},
        {39, Qt::Key_Right, false, false, 0},
        {0, Qt::Key_Left, false, true, C},
        {0, Qt::Key_Left, false, false, 39},
        {D, Qt::Key_Left, true, false, 39},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColourPopup::nNextCell(c.from, c.key, c.hasDefault, c.hasCustom), c.to)
            << c.from << " key " << c.key << " default " << c.hasDefault << " custom "
            << c.hasCustom;
}

TEST_F(ColourPickerTest, TheCellCurrentOnOpening)
{
    struct Case
    {
        COLORREF colour;
        int current;
        int chosen;
    };
    // The default colour opens on the default cell, a colour outside the palette on the custom
    // cell, and a palette colour with no current cell but with that colour's cell chosen.
    const Case cases[] = {
        {CLR_DEFAULT, CColourPopup::DEFAULT_CELL, CColourPopup::DEFAULT_CELL},
        {RGB(0x12, 0x34, 0x56), CColourPopup::CUSTOM_CELL, CColourPopup::CUSTOM_CELL},
        {CColourPopup::GetColour(16), CColourPopup::NO_CELL, 16},
    };
    for (const Case& c : cases)
    {
        CColourPopup* popup = open(c.colour);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetCurrentCell(), c.current) << std::hex << c.colour;
        EXPECT_EQ(popup->GetChosenCell(), c.chosen) << std::hex << c.colour;
        popup->Cancel();
        // Lets the queued work of closing finish before the next open.
        QApplication::processEvents();
    }
}

TEST_F(ColourPickerTest, OkTellsCloseUpSelEndOkAndAChangedColour)
{
    CColourPopup* popup = open(CColourPopup::GetColour(16));
    EXPECT_TRUE(m_picker->bIsActive());
    // With no current cell, Return sends three messages, each carrying id 1234, and leaves the
    // picker inactive.
    key(popup, Qt::Key_Return);
    EXPECT_EQ(m_dialog.Messages(), (std::vector<UINT>{2026, 2027, 2028}))
        << "no cell current: OK keeps the colour, so no change is told";
    for (const auto& t : m_dialog.told)
        EXPECT_EQ(t.id, 1234);
    EXPECT_FALSE(m_picker->bIsActive());

    m_dialog.told.clear();
    popup = open(CColourPopup::GetColour(16));
    // From no current cell the first Right lands on cell 0, the second on cell 1; each move adds a
    // message and Space confirms.
    key(popup, Qt::Key_Right); // the first colour
    key(popup, Qt::Key_Right);
    key(popup, Qt::Key_Space);
    EXPECT_EQ(m_dialog.Messages(), (std::vector<UINT>{2026, 2025, 2025, 2027, 2028, 2025}));
    // The last message carries the newly chosen colour, which the picker now holds.
    EXPECT_EQ(m_dialog.told.back().colour, CColourPopup::GetColour(1));
    EXPECT_EQ(m_picker->GetColour(), CColourPopup::GetColour(1));
    QApplication::processEvents();
    // After the event loop runs, the picker no longer returns a popup.
    EXPECT_EQ(m_picker->GetPopup(), nullptr) << "the palette is gone";
}

TEST_F(ColourPickerTest, TrackSelectionAndCancel)
{
    const COLORREF initial = CColourPopup::GetColour(16);
    for (bool track : {false, true})
    {
        m_dialog.told.clear();
        // Without tracking the picker keeps its colour while the cursor moves; with tracking it
        // follows the current cell (0 then 8).
        m_picker->SetTrackSelection(track);
        CColourPopup* popup = open(initial);
        key(popup, Qt::Key_Down); // the first colour
        key(popup, Qt::Key_Down); // the second row
        EXPECT_EQ(m_picker->GetColour(), track ? CColourPopup::GetColour(8) : initial) << track;
        // Escape restores the initial colour in both modes, and the message sequence is the same
        // either way.
        key(popup, Qt::Key_Escape);
        EXPECT_EQ(m_picker->GetColour(), initial) << track;
        EXPECT_EQ(m_dialog.Messages(), (std::vector<UINT>{2026, 2025, 2025, 2027, 2029})) << track;
        EXPECT_EQ(m_dialog.told.back().colour, initial);
        QApplication::processEvents();
    }
}

TEST_F(ColourPickerTest, DefaultAndCustomEntries)
{
    // The default entry gives the automatic colour.
    CColourPopup* popup = open(RGB(1, 2, 3));
    // Confirming the default cell sets the picker to CLR_DEFAULT.
    popup->SetCurrent(CColourPopup::DEFAULT_CELL);
    popup->Confirm();
    EXPECT_EQ(m_picker->GetColour(), CLR_DEFAULT);
    QApplication::processEvents();

    // More Colors: the dialog's colour on OK, the initial colour on Cancel.
    m_picker->customAnswer = QColor(10, 20, 30);
    // RGB(1,2,3) is outside the palette, so the popup opens on the custom cell and Confirm asks
    // bChooseCustomColour.
    popup = open(RGB(1, 2, 3));
    ASSERT_EQ(popup->GetCurrentCell(), CColourPopup::CUSTOM_CELL);
    popup->Confirm();
    EXPECT_EQ(m_picker->GetColour(), RGB(10, 20, 30));
    QApplication::processEvents();
    m_picker->customAnswer.reset();
    // With no answer the chooser reports failure and the picker keeps RGB(1,2,3).
    popup = open(RGB(1, 2, 3));
    popup->Confirm();
    EXPECT_EQ(m_picker->GetColour(), RGB(1, 2, 3));
    QApplication::processEvents();

    // Null texts remove the entries.
    m_picker->SetDefaultText(nullptr);
    m_picker->SetCustomText(nullptr);
    popup = open(CLR_DEFAULT);
    // Without their texts both entries get empty rectangles, and CLR_DEFAULT then opens with no
    // current cell.
    EXPECT_TRUE(popup->GetCellRect(CColourPopup::DEFAULT_CELL).isEmpty());
    EXPECT_TRUE(popup->GetCellRect(CColourPopup::CUSTOM_CELL).isEmpty());
    EXPECT_EQ(popup->GetCurrentCell(), CColourPopup::NO_CELL);
    popup->Cancel();
}

TEST_F(ColourPickerTest, TheMouseChoosesInsideAndCancelsOutside)
{
    CColourPopup* popup = open(CLR_DEFAULT);
    // Positions use popup coordinates, with the global point mapped from them.
    const QPoint cell = popup->GetCellRect(26).center();
    QMouseEvent move(QEvent::MouseMove, cell, popup->mapToGlobal(cell), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    EXPECT_EQ(popup->GetCurrentCell(), 26);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, popup->mapToGlobal(cell), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Releasing over cell 26 makes it the choice, the palette's yellow.
    QApplication::sendEvent(popup, &release);
    EXPECT_EQ(m_picker->GetColour(), RGB(0xFF, 0xFF, 0x00));
    QApplication::processEvents();

    popup = open(CLR_DEFAULT);
    // A release outside the popup cancels: the colour stays and the last message is the cancel
    // message.
    const QPoint outside(-5, -5);
    QMouseEvent away(QEvent::MouseButtonRelease, outside, popup->mapToGlobal(outside),
                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &away);
    EXPECT_EQ(m_picker->GetColour(), CLR_DEFAULT);
    EXPECT_EQ(m_dialog.told.back().message, WM_COLOUR_SELENDCANCEL);
}

TEST_F(ColourPickerTest, SelectionModeAndDataExchange)
{
    m_picker->SetBkColour(RGB(1, 1, 1));
    m_picker->SetTextColour(RGB(2, 2, 2));
    // The selection mode decides whether GetColour gives the background or the text colour.
    EXPECT_EQ(m_picker->GetColour(), RGB(1, 1, 1));
    m_picker->SetSelectionMode(CColourPicker::SELECTION_TEXT);
    EXPECT_EQ(m_picker->GetColour(), RGB(2, 2, 2));
    m_picker->SetSelectionMode(CColourPicker::SELECTION_BACKGROUND);

    COLORREF colour = RGB(9, 8, 7);
    // With the background mode restored, writing to the control (false) sets the background colour
    // from the variable, and reading (true) copies the picker's colour back into it.
    ASSERT_TRUE(UpdateData(&m_dialog, false,
                           [&](CDataExchange* pDX) { CColourPicker::DDX(pDX, 1234, colour); }));
    EXPECT_EQ(m_picker->GetBkColour(), RGB(9, 8, 7));
    m_picker->SetColour(RGB(4, 5, 6));
    ASSERT_TRUE(UpdateData(&m_dialog, true,
                           [&](CDataExchange* pDX) { CColourPicker::DDX(pDX, 1234, colour); }));
    EXPECT_EQ(colour, RGB(4, 5, 6));
}

// With --png=<folder>: colour-palette.png, the open palette.
TEST_F(ColourPickerTest, PictureOfTheOpenPalette)
{
    // Opening on palette colour 21 and making 13 current gives the picture both a chosen and a
    // current cell.
    CColourPopup* popup = open(CColourPopup::GetColour(21));
    popup->SetCurrent(13);
    EXPECT_TRUE(ui_test::SavePng(*popup, "colour-palette"));
    popup->Cancel();
}
