// The outlook bar: its geometry and pixels, scrolling with a held arrow,
// clicks, drags and folder changes as its owner sees them, hover and the
// tooltip, all with timers the test fires itself.

#include "mainapp/BarTimers.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/ImageList.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Timers that only remember what runs; the test fires them.
class ManualTimers : public IBarTimers
{
public:
    // Records the interval under its id; a second SetTimer with the same id only overwrites the
    // interval, so each id appears at most once in running.
    void SetTimer(unsigned int nId, int nMilliseconds) override { running[nId] = nMilliseconds; }
    // Erasing an id that is not running has no effect, so repeated kills need no check.
    void KillTimer(unsigned int nId) override { running.erase(nId); }
    bool bRunning(unsigned int nId) const { return running.count(nId) != 0; }
    // Interval in milliseconds for each running timer id; tests read it to check what the bar
    // asked for, such as 300 for the scroll timer.
    std::map<unsigned int, int> running;
};

// One notification as the owner saw it while it was sent.
struct Note
{
    WPARAM wParam;
    LPARAM lParam;
    // Filled only for drag notifications, by copying the structure lParam points to while the
    // handler runs; left as {} for every other note.
    CGfxOutBarCtrl::DragInfo drag;
    // Compares the drag fields one by one, so only nFolder, nIndex and nDragTo take part;
    // EXPECT_EQ on vectors of notes goes through this.
    bool operator==(const Note& other) const
    {
        return wParam == other.wParam && lParam == other.lParam &&
               drag.nFolder == other.drag.nFolder && drag.nIndex == other.drag.nIndex &&
               drag.nDragTo == other.drag.nDragTo;
    }
};

// Bar size in pixels; the geometry cases below are written against HEIGHT, for example the last
// folder button spanning HEIGHT-22 to HEIGHT.
constexpr int WIDTH = 120;
constexpr int HEIGHT = 300;

// A bar of three folders (Setup, Test, Output as the main window fills it)
// with a picture list of solid squares, owned by a recording target.
struct OutlookBar
{
    // The timers are handed over before Create, so timers the bar starts from then on land in
    // ManualTimers; the folders are added last, after the owner's handler is in place.
    OutlookBar()
    {
        // Four 32-pixel cells on the mask colour, each with a 24-pixel square inset by 4 whose
        // green rises by 40 per cell: cell 0 is (0,0,200), cell 3 is (0,120,200).
        QImage strip(32 * 4, 32, QImage::Format_RGB32);
        strip.fill(QColor(128, 0, 0));
        QPainter painter(&strip);
        for (int i = 0; i < 4; ++i)
            painter.fillRect(i * 32 + 4, 4, 24, 24, QColor(0, 40 * i, 200));
        painter.end();
        // The paint test relies on RGB(128,0,0) as the mask, which should show as grey background
        // around each square.
        images.bCreate(strip, 32, QColor(128, 0, 0));

        bar.SetTimers(&timers);
        bar.Create(0, QRect(0, 0, WIDTH, HEIGHT), nullptr, 59648, 0x1fc);
        bar.SetOwner(&owner);
        bar.SetImageList(&images, CGfxOutBarCtrl::fLargeIconList);
        // Records every WM_OUTBAR_NOTIFY and answers it with dragAnswer, which lets a case make
        // the owner allow (1) or refuse (0) a drag; other messages get 0 and are not recorded.
        owner.SetHandler(
            [this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT
            {
                if (message != WM_OUTBAR_NOTIFY)
                    return 0;
                Note note{wParam, lParam, {}};
                if (wParam == CGfxOutBarCtrl::NM_OB_DRAGITEM)
                {
                    // Copied at once and lParam set to 0, so notes compare by content rather than
                    // by a pointer.
                    note.drag = *reinterpret_cast<CGfxOutBarCtrl::DragInfo*>(lParam);
                    note.lParam = 0;
                }
                notes.push_back(note);
                return dragAnswer;
            });
        // The tests expect AddFolder to return 0, 1 and 2 here, giving item data 100*folder+i+1:
        // Setup holds 1 to 6, Test 101 to 103, Output 201 and 202.
        AddFolder("Setup", 6);
        AddFolder("Test", 3);
        AddFolder("Output", 2);
    }

    void AddFolder(const char* name, int nItems)
    {
        const int folder = bar.AddFolder(name, 0);
        // Each item is appended, labelled "name i", with tooltip "tip" and picture i%4, so Setup's
        // items 4 and 5 reuse pictures 0 and 1.
        for (int i = 0; i < nItems; ++i)
            bar.InsertItem(folder, -1, CString::Formatted("%s %d", name, i), "tip", i % 4,
                           static_cast<std::uintptr_t>(100 * folder + i + 1));
    }

    void Mouse(QEvent::Type type, QPoint pt)
    {
        // Press and release carry LeftButton as the button; a move carries none, and reports
        // LeftButton held only while a press is pending.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease     ? Qt::NoButton
                                      : type == QEvent::MouseMove && pressed ? Qt::LeftButton
                                      : type == QEvent::MouseMove            ? Qt::NoButton
                                                                             : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pt), QPointF(bar.mapToGlobal(pt)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
        // Updated after sending, so each event sees the state from before it: a press sets it, a
        // move keeps it, a release clears it.
        pressed = type == QEvent::MouseButtonPress || (pressed && type == QEvent::MouseMove);
    }
    void Click(QPoint down, QPoint up)
    {
        // The move to up comes before the release so the bar sees the cursor at the release point,
        // as in a real drag.
        Mouse(QEvent::MouseButtonPress, down);
        Mouse(QEvent::MouseMove, up);
        Mouse(QEvent::MouseButtonRelease, up);
    }
    // Positions come from the bar's own rects, so no test hard-codes item or button coordinates.
    QPoint ItemCentre(int nIndex) const { return bar.GetIconRect(nIndex).center(); }
    QPoint FolderCentre(int nFolder) const { return bar.GetFolderRect(nFolder).center(); }

    CImageList images;
    ManualTimers timers;
    CRecordingTarget owner;
    CEMCOutlookCtrl bar;
    std::vector<Note> notes;
    LRESULT dragAnswer = 0;
    bool pressed = false;
};

// Puts the rig into a gtest fixture so TEST_F bodies use bar, timers and notes directly, with a
// fresh rig for each test.
class OutlookBarTest : public ::testing::Test, public OutlookBar
{
};

struct FolderGeometry
{
    int nSelected;
    std::vector<std::pair<int, int>> buttons; // top, bottom (exclusive)
    // Top and exclusive bottom of the item area.
    std::pair<int, int> inside;
};

TEST_F(OutlookBarTest, FolderButtonsAndItemAreaFollowTheSelectedFolder)
{
    const int H = HEIGHT;
    // Buttons are 22 pixels tall, the first starting at -1; buttons up to the selected one stack
    // at the top and the rest at the bottom. With folder 1 selected: 0 at -1..21, 1 at 21..43, 2
    // at H-22..H, items in 43..H-22.
    const std::vector<FolderGeometry> cases = {
        {1, {{-1, 21}, {21, 43}, {H - 22, H}}, {43, H - 22}},
        {0, {{-1, 21}, {H - 44, H - 22}, {H - 22, H}}, {21, H - 44}},
        {2, {{-1, 21}, {21, 43}, {43, 65}}, {65, H}},
    };
    bar.SetAnimationTickCount(-1);
    for (const FolderGeometry& c : cases)
    {
        SCOPED_TRACE(c.nSelected);
        bar.SelectFolder(c.nSelected);
        ASSERT_EQ(bar.GetSelectedFolder(), c.nSelected);
        for (int i = 0; i < 3; ++i)
        {
            const QRect r = bar.GetFolderRect(i);
            // QRect::bottom() is top+height-1, so top+height gives the exclusive bottom the cases
            // use.
            EXPECT_EQ(std::make_pair(r.top(), r.top() + r.height()), c.buttons[i]) << i;
            EXPECT_EQ(r.width(), WIDTH);
        }
        const QRect inside = bar.GetInsideRect();
        EXPECT_EQ(std::make_pair(inside.top(), inside.top() + inside.height()), c.inside);
    }
}

TEST_F(OutlookBarTest, PaintsGreyItemAreaWithIconsAndWhiteLabels)
{
    // The rig leaves folder 1 (Test) selected without any SelectFolder call; the pixel checks
    // below depend on that.
    ASSERT_EQ(bar.GetSelectedFolder(), 1);
    // Picture -1 adds a fourth item, index 3, with no picture.
    bar.InsertItem(1, -1, "No icon", "", -1, 0);
    const QImage picture = bar.grab().toImage();
    const QRect inside = bar.GetInsideRect();
    // Two pixels in from the item area's corner, away from every icon.
    EXPECT_EQ(picture.pixelColor(inside.left() + 2, inside.top() + 2), QColor(128, 128, 128));
    // The icon's square, and its mask colour drawn as background.
    const QRect icon = bar.GetIconRect(0);
    EXPECT_EQ(picture.pixelColor(icon.center()), QColor(0, 0, 200));
    // (1,1) falls in the cell's 4-pixel border of mask colour, so it must come out grey, not
    // RGB(128,0,0).
    EXPECT_EQ(picture.pixelColor(icon.topLeft() + QPoint(1, 1)), QColor(128, 128, 128));
    // An item without a picture shows its label only.
    const QRect bare = bar.GetIconRect(3);
    EXPECT_EQ(picture.pixelColor(bare.center()), QColor(128, 128, 128));
    // Counting white pixels over the whole label avoids depending on where the font puts its
    // strokes.
    for (int i : {0, 3})
    {
        const QRect label = bar.GetLabelRect(i);
        ASSERT_FALSE(label.isEmpty()) << i;
        int white = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                white += picture.pixelColor(x, y) == QColor(255, 255, 255);
        EXPECT_GT(white, 5) << i;
    }
    ui_test::SavePng(bar, "outlook_bar_test_folder");
}

TEST_F(OutlookBarTest, HeldDownArrowScrollsEveryTickUntilTheLastItemShows)
{
    bar.SetAnimationTickCount(-1);
    bar.SelectFolder(0);
    // The arrow states are asserted only after a grab has painted the bar.
    bar.grab();
    ASSERT_TRUE(bar.bDownArrowShown());
    ASSERT_FALSE(bar.bUpArrowShown());
    const QPoint arrow = bar.GetDownArrowRect().center();
    Mouse(QEvent::MouseButtonPress, arrow);
    ASSERT_EQ(timers.running[CGfxOutBarCtrl::TIMER_SCROLL], 300);
    int ticks = 0;
    // Each fired tick moves the first visible item down by one; the cap of 10 ends the loop if the
    // timer is never killed. When it stops, ticks equals the final first visible index.
    while (timers.bRunning(CGfxOutBarCtrl::TIMER_SCROLL) && ticks < 10)
    {
        bar.OnTimer(CGfxOutBarCtrl::TIMER_SCROLL);
        ++ticks;
        EXPECT_EQ(bar.GetFirstVisibleItem(), ticks);
    }
    EXPECT_FALSE(bar.bDownArrowShown());
    EXPECT_TRUE(bar.bUpArrowShown());
    const QRect last = bar.GetLabelRect(5);
    // Compares exclusive bottoms: the last label's top+height against the item area's bottom()+1.
    EXPECT_LE(last.top() + last.height(), bar.GetInsideRect().bottom() + 1);
    Mouse(QEvent::MouseButtonRelease, arrow);
    // Releasing the arrow stops the timer without a further step.
    EXPECT_EQ(bar.GetFirstVisibleItem(), ticks);
    EXPECT_FALSE(timers.bRunning(CGfxOutBarCtrl::TIMER_SCROLL));

    // The up arrow scrolls back one item per release.
    Click(bar.GetUpArrowRect().center(), bar.GetUpArrowRect().center());
    EXPECT_EQ(bar.GetFirstVisibleItem(), ticks - 1);
    // Arrow presses and releases send nothing to the owner.
    EXPECT_TRUE(notes.empty());
}

struct ClickCase
{
    const char* name;
    int nDown; // item pressed
    int nUp;   // item released over (-1: the empty part of the item area)
    LRESULT answer;
    std::vector<Note> notes;
    std::vector<std::uintptr_t> order; // item data of folder 1 afterwards
};

// Each case builds its own rig, so a drag that reorders folder 1 cannot leak into the next case.
TEST(OutlookBar, ItemClicksAndDragsAsTheOwnerAnswers)
{
    // Dropping item 0 on 2 with answer 1 moves 101 behind 102, giving 102,101,103; dropping 2 on 0
    // moves 103 to the front. A drop on the empty area reports nDragTo 3, one past the last item,
    // and when allowed moves the item to the end.
    const std::vector<ClickCase> cases = {
        {"click", 1, 1, 0, {{1, 1, {}}}, {101, 102, 103}},
        {"release over another item, refused", 0, 2, 0, {{4, 0, {1, 0, 2}}}, {101, 102, 103}},
        {"drag allowed", 0, 2, 1, {{4, 0, {1, 0, 2}}}, {102, 101, 103}},
        {"drag up allowed", 2, 0, 1, {{4, 0, {1, 2, 0}}}, {103, 101, 102}},
        {"drop on empty area refused", 0, -1, 0, {{4, 0, {1, 0, 3}}}, {101, 102, 103}},
        {"drop on empty area allowed", 0, -1, 1, {{4, 0, {1, 0, 3}}}, {102, 103, 101}},
    };
    for (const ClickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OutlookBar rig;
        CEMCOutlookCtrl& bar = rig.bar;
        rig.dragAnswer = c.answer;
        const QRect inside = bar.GetInsideRect();
        const QPoint up =
            c.nUp >= 0 ? rig.ItemCentre(c.nUp) : QPoint(inside.left() + 10, inside.bottom() - 30);
        rig.Click(rig.ItemCentre(c.nDown), up);
        EXPECT_EQ(rig.notes, c.notes);
        std::vector<std::uintptr_t> order;
        // The one-argument GetItemData reads the selected folder, here folder 1.
        for (int i = 0; i < 3; ++i)
            order.push_back(bar.GetItemData(i));
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(OutlookBarTest, FolderButtonSendsAChangeOnlyWhenTheFolderChanges)
{
    bar.show(); // a shown bar slides
    // Press and release on the already selected folder's button.
    Click(FolderCentre(1), FolderCentre(1));
    EXPECT_TRUE(notes.empty());

    // Let go over another button than the pressed one: that folder opens.
    Click(FolderCentre(1), FolderCentre(0));
    EXPECT_EQ(notes, (std::vector<Note>{{5, 0, {}}}));
    EXPECT_EQ(bar.GetSelectedFolder(), 0);
    // Opening another folder starts its list at item 0.
    EXPECT_EQ(bar.GetFirstVisibleItem(), 0);
    // The folder changed at once; the slide only draws, a step a tick.
    EXPECT_TRUE(bar.bIsSliding());
    EXPECT_EQ(timers.running[CGfxOutBarCtrl::TIMER_SLIDE], 10);
    // The cap of 100 ticks ends the loop if the slide never stops its timer.
    for (int i = 0; i < 100 && timers.bRunning(CGfxOutBarCtrl::TIMER_SLIDE); ++i)
        bar.OnTimer(CGfxOutBarCtrl::TIMER_SLIDE);
    EXPECT_FALSE(bar.bIsSliding());

    // Pressed on a button, let go off every button: nothing.
    notes.clear();
    Click(FolderCentre(2), bar.GetInsideRect().center());
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(bar.GetSelectedFolder(), 0);
    // Selecting by call sends nothing.
    bar.SelectFolder(2);
    EXPECT_TRUE(notes.empty());
}

TEST_F(OutlookBarTest, ItemDataOutOfRangeIsZero)
{
    struct Case
    {
        int nFolder;
        int nItem;
        std::uintptr_t data;
    };
    // Any folder or item outside its range, on either side, gives 0: folder 1 has 3 items so item
    // 3 is 0, folder 2 has 2 so item 2 is 0, folder 3 does not exist. Setup's item 5 holds 0+5+1 =
    // 6.
    const std::vector<Case> cases = {{1, 0, 101}, {1, 2, 103}, {1, 3, 0}, {1, -1, 0},
                                     {0, 5, 6},   {2, 2, 0},   {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(bar.GetItemData(c.nFolder, c.nItem), c.data) << c.nFolder << "," << c.nItem;
    for (int i : {-1, 3, 99})
        EXPECT_EQ(bar.GetItemData(i), 0u) << i;
    EXPECT_EQ(bar.GetItemData(1), 102u);
    EXPECT_EQ(bar.GetItemCount(0), 6);
    // A folder that does not exist counts 0 items.
    EXPECT_EQ(bar.GetItemCount(3), 0);
}

TEST_F(OutlookBarTest, HoverHighlightsAndOpensTheTooltipAfterItsDelay)
{
    QWidget parent;
    parent.resize(400, 400);
    // The bar goes into a shown parent; the tooltip is later expected to take this parent.
    bar.setParent(&parent);
    parent.show();
    const QPoint item = ItemCentre(1);
    // The real cursor is placed over the item as well as the event, and later moved out of the bar
    // before the hover tick fires.
    QCursor::setPos(bar.mapToGlobal(item));
    Mouse(QEvent::MouseMove, item);
    EXPECT_EQ(bar.GetHighlightedItem(), 1);
    // A single move starts both timers: hover at 100 ms and tooltip at 500 ms.
    EXPECT_EQ(timers.running[CGfxOutBarCtrl::TIMER_HOVER], 100);
    EXPECT_EQ(timers.running[CGfxOutBarCtrl::TIMER_TOOLTIP], 500);

    // Tooltips switched off: the tick opens nothing.
    bar.EnableTooltips(false);
    bar.OnTimer(CGfxOutBarCtrl::TIMER_TOOLTIP);
    EXPECT_EQ(bar.pGetToolTip(), nullptr);
    // The tick also stops the tooltip timer.
    EXPECT_FALSE(timers.bRunning(CGfxOutBarCtrl::TIMER_TOOLTIP));

    bar.EnableTooltips(true);
    // Over a folder button the item highlight clears and the button is highlighted instead.
    Mouse(QEvent::MouseMove, FolderCentre(0));
    EXPECT_EQ(bar.GetHighlightedItem(), -1);
    EXPECT_EQ(bar.GetHighlightedFolder(), 0);
    Mouse(QEvent::MouseMove, item);
    bar.OnTimer(CGfxOutBarCtrl::TIMER_TOOLTIP);
    ASSERT_NE(bar.pGetToolTip(), nullptr);
    // The text set for every item by AddFolder.
    EXPECT_EQ(bar.pGetToolTip()->GetText(), "tip");
    EXPECT_EQ(bar.pGetToolTip()->parentWidget(), &parent);

    // Off the item: the tooltip goes; once the cursor has left the bar the
    // hover tick takes the highlights away and stops.
    Mouse(QEvent::MouseMove, QPoint(2, bar.GetInsideRect().bottom() - 2));
    EXPECT_EQ(bar.pGetToolTip(), nullptr);
    Mouse(QEvent::MouseMove, FolderCentre(2));
    QCursor::setPos(parent.mapToGlobal(QPoint(390, 390)));
    bar.OnTimer(CGfxOutBarCtrl::TIMER_HOVER);
    EXPECT_EQ(bar.GetHighlightedFolder(), -1);
    EXPECT_FALSE(timers.bRunning(CGfxOutBarCtrl::TIMER_HOVER));
    // parent is destroyed at the end of this body and a QWidget deletes its children, so the bar,
    // a member of the fixture, is detached first.
    bar.setParent(nullptr);
}
} // namespace
