/*
 * Checks the format bar: its face and size boxes, its buttons, and the messages it sends to its
 * owner. A recording owner keeps each WM_SET_CHARFORMAT and WM_NOTIFY the bar sends, so a test can
 * check what a chosen or typed size or face produces. The dialog class places the bar over a
 * rich-text view that owns it, and the focus, idle-update, button and picture tests use it. The
 * bar's id, 188, comes back as the wParam and idFrom of what it sends.
 */
#include "widgery/ui/FormatBar.h"

#include "richtext/RichText.h"
#include "testsupport/QtTestSupport.h"
#include "widgery/ui/EMCComboBox.h"
#include "widgery/ui/EMCRichEditView.h"
#include "widgery/ui/FontCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// An owner that keeps a copy of every format and notification the bar sends.
class CFormatOwner : public CMessageTarget
{
public:
    // One message as the owner received it; record holds the whole character header for a format,
    // or only its hdr part for a notification.
    struct Sent
    {
        UINT message;
        WPARAM wParam;
        CHARHDR record;
    };
    std::vector<Sent> sent;

protected:
    // Copies what lParam points to at once, so the later checks depend only on the copy; other
    // messages are neither stored nor handled, and every message answers 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Sent s{message, wParam, CHARHDR()};
        if (message == WM_SET_CHARFORMAT)
            s.record = *reinterpret_cast<const CHARHDR*>(lParam);
        else if (message == WM_NOTIFY)
            s.record.hdr = *reinterpret_cast<const NMHDR*>(lParam);
        if (message == WM_SET_CHARFORMAT || message == WM_NOTIFY)
            sent.push_back(s);
        return 0;
    }
};

// Sends only a key press, with no release, straight to the given widget, so the key reaches that
// widget whatever has the focus.
void pressKey(QWidget* target, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// A dialog as the report and snapshot dialogs lay it out: the format bar on
// top, the rich-text view under it, the view owning the bar.
class CEditorDialog : public QWidget
{
public:
    // The bar gets the view as its owner, so its formats and notifications go to the view; the
    // view gets stretch factor 1 and takes all the height the bar leaves.
    CEditorDialog()
    {
        m_pBar = new CFormatBar(188, this);
        m_pView = new CEMCRichEditView(this, QRect(0, 0, 560, 300));
        m_pBar->SetOwner(m_pView);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_pBar);
        layout->addWidget(m_pView, 1);
        resize(640, 360);
    }
    CFormatBar* m_pBar;
    CEMCRichEditView* m_pView;
};
} // namespace

// A new bar offers sixteen sizes from 8 to 72 and starts at 10. Up to four characters of size can
// be typed. The face list cannot be typed into and shows the application font's face. The boxes
// are 36 and 10 text widths wide.
TEST(FormatBar, SizesFrom8To72Showing10AndTheScreenFace)
{
    CFormatBar bar(188);
    QStringList sizes;
    for (int i = 0; i < bar.GetSizeBox()->count(); ++i)
        sizes << bar.GetSizeBox()->itemText(i);
    EXPECT_EQ(sizes.join(' '), "8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72");
    EXPECT_EQ(bar.GetSizeBox()->currentText(), "10");
    EXPECT_TRUE(bar.GetSizeBox()->isEditable());
    EXPECT_EQ(bar.GetSizeBox()->lineEdit()->maxLength(), 4);
    EXPECT_FALSE(bar.GetNameBox()->isEditable());
    EXPECT_GT(bar.GetNameBox()->count(), 0);
    EXPECT_EQ(bar.GetNameBox()->currentText(), QApplication::font().family());
    EXPECT_EQ(bar.GetNameBox()->width(), 36 * bar.GetTextWidth());
    EXPECT_EQ(bar.GetSizeBox()->width(), 10 * bar.GetTextWidth());
    // A non-negative index shows the bar holds a button for that command.
    for (UINT id : {32953u, 32954u, 32908u, 32915u})
        EXPECT_GE(bar.CommandToIndex(id), 0) << id;
}

TEST(FormatBar, ChoosingASizeOrAFaceSendsThatMemberOnly)
{
    CFormatOwner owner;
    CFormatBar bar(188);
    bar.SetOwner(&owner);
    CEMCComboBox* size = bar.GetSizeBox();
    // Emitting activated acts as the user picking 12 from the list.
    emit size->activated(size->findText("12"));
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0].message, WM_SET_CHARFORMAT);
    EXPECT_EQ(owner.sent[0].wParam, 188u);
    EXPECT_EQ(owner.sent[0].record.hdr.idFrom, 188u);
    EXPECT_EQ(owner.sent[0].record.hdr.code, 32868);
    EXPECT_EQ(owner.sent[0].record.hdr.hwndFrom, &bar);
    // Only the size member is marked, so the owner changes nothing else; the height is in
    // twentieths of a point, 12 points giving 240.
    EXPECT_EQ(owner.sent[0].record.cf.dwMask, CFM_SIZE);
    EXPECT_EQ(owner.sent[0].record.cf.yHeight, 240);

    CFontCombo* name = bar.GetNameBox();
    const int face = name->count() - 1;
    // The face sent must be the item's text as UTF-8, with only CFM_FACE in the mask.
    emit name->activated(face);
    ASSERT_EQ(owner.sent.size(), 2u);
    EXPECT_EQ(owner.sent[1].record.cf.dwMask, CFM_FACE);
    EXPECT_EQ(owner.sent[1].record.cf.szFaceName,
              CString(name->itemText(face).toUtf8().toStdString()));
}

TEST(FormatBar, TypedSizesAndTheReturnNotification)
{
    CFormatOwner owner;
    CFormatBar bar(188);
    bar.SetOwner(&owner);
    struct Case
    {
        const char* typed;
        int key;
        long height; // 0: no format sent
    };
    // Only a positive number becomes a format (14 gives 280); zero, letters, an empty box and
    // Escape send none. Every key here, Escape included, still sends one NM_RETURN notification.
    const Case cases[] = {
        {"14", Qt::Key_Return, 280}, {"0", Qt::Key_Return, 0},  {"abc", Qt::Key_Enter, 0},
        {"", Qt::Key_Return, 0},     {"36", Qt::Key_Escape, 0},
    };
    for (const Case& c : cases)
    {
        owner.sent.clear();
        bar.GetSizeBox()->setEditText(c.typed);
        pressKey(bar.GetSizeBox()->lineEdit(), c.key);
        // The notification always comes last, so a format, when there is one, is the first entry.
        const size_t formats = c.height ? 1 : 0;
        ASSERT_EQ(owner.sent.size(), formats + 1) << c.typed;
        if (formats)
        {
            EXPECT_EQ(owner.sent[0].record.cf.yHeight, c.height) << c.typed;
        }
        EXPECT_EQ(owner.sent.back().message, WM_NOTIFY) << c.typed;
        EXPECT_EQ(owner.sent.back().record.hdr.code, NM_RETURN) << c.typed;
        EXPECT_EQ(owner.sent.back().record.hdr.idFrom, 188u) << c.typed;
    }
    owner.sent.clear();
    // Return on the face box sends the shown face again, then the notification.
    pressKey(bar.GetNameBox(), Qt::Key_Return);
    ASSERT_EQ(owner.sent.size(), 2u);
    EXPECT_EQ(owner.sent[0].record.cf.dwMask, CFM_FACE);
    EXPECT_EQ(owner.sent[1].record.hdr.code, NM_RETURN);
}

TEST(FormatBar, EnterAndEscapeGiveTheFocusBackToTheView)
{
    CEditorDialog dialog;
    dialog.show();
    // The dialog is shown and made the active window first, so the view can report having the
    // focus.
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    // Both keys must move the focus from the size box's editor back to the view that owns the bar.
    for (int k : {Qt::Key_Return, Qt::Key_Escape})
    {
        dialog.m_pBar->GetSizeBox()->lineEdit()->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(dialog.m_pView->hasFocus());
        pressKey(dialog.m_pBar->GetSizeBox()->lineEdit(), k);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.m_pView->hasFocus()) << k;
    }
}

TEST(FormatBar, IdleUpdateShowsTheSelectionsFaceAndSize)
{
    CEditorDialog dialog;
    dialog.show();
    CEMCRichEditView& view = *dialog.m_pView;
    CFormatBar& bar = *dialog.m_pBar;
    const QString face = bar.GetNameBox()->itemText(0);
    view.SetText("first second");
    view.SelectAll();
    view.SetSelFontName(CString(face.toStdString()));
    view.SetSelFontSize(18);
    // OnIdleUpdateCmdUI reads the view's selection and sets the boxes to its face and size.
    bar.OnIdleUpdateCmdUI();
    EXPECT_EQ(bar.GetNameBox()->currentText(), face);
    EXPECT_EQ(bar.GetSizeBox()->currentText(), "18");

    // A selection of two sizes and two faces shows neither.
    QTextCursor cursor = view.textCursor();
    // Selects "second" (positions 6 to 12) and gives it size 11 and the second face, so selecting
    // everything then spans two of each.
    cursor.setPosition(6);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    view.SetSelFontSize(11);
    view.SetSelFontName(CString(bar.GetNameBox()->itemText(1).toStdString()));
    view.SelectAll();
    bar.OnIdleUpdateCmdUI();
    // Mixed faces leave the face box with no current item, and mixed sizes leave the size text
    // empty.
    EXPECT_EQ(bar.GetNameBox()->currentIndex(), -1);
    EXPECT_EQ(bar.GetSizeBox()->currentText(), "");

    // The buttons show the selection's effects.
    view.SetSelBold(true);
    bar.OnIdleUpdateCmdUI();
    // The button for the effect just set is checked; the button for an effect not set stays
    // unchecked.
    EXPECT_TRUE(bar.actions()[bar.CommandToIndex(32908)]->isChecked());
    EXPECT_FALSE(bar.actions()[bar.CommandToIndex(32909)]->isChecked());
}

TEST(FormatBar, ButtonsCommandTheView)
{
    CEditorDialog dialog;
    dialog.m_pView->SetText("text");
    dialog.m_pView->SelectAll();
    // Triggering a button's action sends its command to the owning view, which applies it to the
    // selection or its paragraph.
    dialog.m_pBar->actions()[dialog.m_pBar->CommandToIndex(32909)]->trigger();
    EXPECT_TRUE(dialog.m_pView->SelIsItalic());
    dialog.m_pBar->actions()[dialog.m_pBar->CommandToIndex(32913)]->trigger();
    EXPECT_TRUE(dialog.m_pView->ParaIsCentered());
}

// With --png=<folder>: rich-text-view.png, the view with its format bar over
// a sample document.
TEST(FormatBar, PictureOfTheViewWithItsFormatBar)
{
    CEditorDialog dialog;
    CRichText sample;
    sample.SetSelFontName("DejaVu Sans");
    sample.SetSelFontSize(16);
    sample.SetSelBold(true);
    sample.AlignCenter();
    sample.AppendText("Conducted Emissions Report");
    sample.PutReturn();
    sample.SetSelFontSize(10);
    sample.SetSelBold(false);
    sample.AlignLeft();
    sample.SetTabStops({2160, 4320});
    sample.AppendText("Frequency\tPeak\tLimit");
    sample.PutReturn();
    sample.AppendText("150 kHz\t52.1 dBuV\t66.0 dBuV");
    sample.PutReturn();
    sample.SetSelColor(0x000000C0);
    sample.AppendText("1.2 MHz\t61.4 dBuV\t56.0 dBuV (over limit)");
    sample.PutReturn();
    sample.SetSelAutoColor();
    sample.SetParaBulleted();
    sample.SetSelItalic(true);
    sample.AppendText("Receiver: ZR-Simulator");
    sample.PutReturn();
    sample.AppendText("Signal path: LISN line 1");
    // The sample is built in the model and loaded into the view as RTF; the load must succeed, or
    // the picture would show an empty view.
    ASSERT_TRUE(dialog.m_pView->SetTextRTF(sample.GetTextRTF()));
    dialog.m_pView->GoToBeginDoc();
    dialog.show();
    // Called directly, so the boxes and buttons show the caret's format in the picture without
    // waiting for idle time.
    dialog.m_pBar->OnIdleUpdateCmdUI();
    EXPECT_TRUE(ui_test::SavePng(dialog, "rich-text-view"));
}
