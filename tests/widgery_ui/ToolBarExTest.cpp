/*
 * Tests customising CToolBarEx with Alt and the mouse, using a main window that also takes the
 * bar's messages. CTestFrame answers each removal or insertion query from its answers map and
 * records it, records WM_COMMAND ids, and answers idle-update requests from its enabled map. The
 * fixture builds two adjustable bars on separate rows, puts a combo box in place 1 of the first
 * bar, and shows the frame. The helpers press Alt and the left button on one widget and then send
 * the move and release events to the dragging bar. The tests compare each bar's list of ids before
 * and after a drag.
 */
#include "widgery/ui/ToolBarEx.h"

#include "testsupport/QtTestSupport.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/WindowStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>

#include <map>

namespace
{
// A frame that answers the bars' removal and insertion queries and records them.
class CTestFrame : public QMainWindow, public CMessageTarget
{
public:
    // Both queries start out allowed (1), and a test refuses one by setting it to 0. Because
    // operator[] inserts 0 for an unlisted code, any other notification gets 0.
    std::map<int, LRESULT> answers{{TBN_QUERYDELETE, 1}, {TBN_QUERYINSERT, 1}};
    // Copies of each notification in the order they arrive, so the tests can check the first or
    // the last one.
    std::vector<TBNOTIFY> queries;
    std::vector<UINT> commands;
    // The state of the commands the frame has a rule for.
    std::map<UINT, bool> enabled;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
        {
            // lParam is taken to point at a TBNOTIFY, and it is copied before the answer is
            // returned, so the tests can still read its fields afterwards.
            const auto& notify = *reinterpret_cast<const TBNOTIFY*>(lParam);
            queries.push_back(notify);
            return answers[notify.hdr.code];
        }
        if (message == WM_COMMAND)
            commands.push_back(static_cast<UINT>(wParam));
        // Returns 1 only when a rule has set bEnabled. With no rule it returns 0 and leaves the
        // CCmdUI as it was, which the idle test relies on for ids the frame knows nothing about.
        if (message == WM_IDLEUPDATECMDUI)
        {
            auto& cmd = *reinterpret_cast<CCmdUI*>(lParam);
            const auto rule = enabled.find(cmd.nID);
            if (rule == enabled.end())
                return 0;
            cmd.bEnabled = rule->second;
            return 1;
        }
        return 0;
    }
};

// For example, {100, 0} gives the texts "100" and an empty string, so id 0 makes a nameless entry,
// which becomes a separator.
std::vector<CToolBarEx::BUTTON> buttons(std::initializer_list<UINT> ids)
{
    std::vector<CToolBarEx::BUTTON> list;
    for (UINT id : ids)
        list.push_back({id, QIcon(), id ? QString::number(id) : QString()});
    return list;
}

// The command ids of a bar's places, 0 for plain separators.
std::vector<UINT> places(const CToolBarEx& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

class ToolBarExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // addToolBar below gives the bars to the frame, so the fixture never deletes them itself.
        m_first = new CToolBarEx(&m_frame);
        m_second = new CToolBarEx(&m_frame);
        m_first->SetButtons(buttons({100, 101, 0, 102}));
        m_second->SetButtons(buttons({200, 201}));
        for (CToolBarEx* bar : {m_first, m_second})
        {
            bar->SetAdjustable(true);
            // With Qt's own toolbar moving turned off, the only drags in these tests are the bar's
            // Alt-drags.
            bar->setMovable(false);
            m_frame.addToolBar(Qt::TopToolBarArea, bar);
            // The break after each bar puts the second bar on its own row, so the drop points
            // worked out for one bar do not fall on the other.
            m_frame.addToolBarBreak();
        }
        m_combo = new CFlatComboBox;
        // Replaces the button with id 101, which is place 1, with the combo (id 1010, width 120).
        ASSERT_TRUE(m_first->CreateCombo(CBS_DROPDOWNLIST, 101, 1010, m_combo, 120, 200));
        m_frame.setCentralWidget(new QWidget);
        m_frame.resize(600, 300);
        m_frame.show();
        // Lets layout run, so GetItemRect returns real positions before any test works out a drop
        // point.
        QApplication::processEvents();
    }

    // Alt and the left button on a place of the bar.
    void altPress(CToolBarEx& bar, int index)
    {
        // Here an action's index matches the place index. The press goes to the widget shown for
        // that place, at its centre, and the later moves and releases go to the bar.
        QWidget* target = bar.widgetForAction(bar.actions()[index]);
        const QPoint local = target->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local),
                          Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
    }
    // Moving and releasing the mouse at a global point; the dragging bar has the mouse.
    void dragTo(CToolBarEx& dragging, const QPoint& global)
    {
        const QPoint local = dragging.mapFromGlobal(global);
        // As in a real drag, the move has no button of its own, but the left button is still held
        // in the buttons state.
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton,
                         Qt::AltModifier);
        QApplication::sendEvent(&dragging, &move);
    }
    void releaseAt(CToolBarEx& dragging, const QPoint& global)
    {
        // The move comes first so that the bar knows the drop position before it gets the release.
        // processEvents then lets any queued changes run before the tests check the result.
        dragTo(dragging, global);
        const QPoint local = dragging.mapFromGlobal(global);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::AltModifier);
        QApplication::sendEvent(&dragging, &release);
        QApplication::processEvents();
    }
    // A point just left of a place, or just right of the bar's last place.
    QPoint before(const CToolBarEx& bar, int index)
    {
        const QRect r = bar.GetItemRect(index);
        // Two pixels inside the place's left edge, so the drop lands before that place.
        return bar.mapToGlobal(QPoint(r.left() + 2, r.center().y()));
    }
    QPoint afterLast(const CToolBarEx& bar)
    {
        const QRect r = bar.GetItemRect(bar.GetCount() - 1);
        // Four pixels past the right edge of the last place, so the drop lands after it.
        return bar.mapToGlobal(QPoint(r.right() + 4, r.center().y()));
    }

    CTestFrame m_frame;
    CToolBarEx* m_first = nullptr;
    CToolBarEx* m_second = nullptr;
    CFlatComboBox* m_combo = nullptr;
};
} // namespace

TEST_F(ToolBarExTest, CreateComboLeavesASeparatorOfTheWidthWithTheControlInPlace)
{
    // The combo's place keeps the id 101 of the button it replaced. It counts as both a separator
    // and a control, while place 2 is a plain separator with no control.
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 101, 0, 102}));
    EXPECT_TRUE(m_first->IsSeparator(1));
    EXPECT_TRUE(m_first->IsControl(1));
    EXPECT_EQ(m_first->GetControl(1), m_combo);
    EXPECT_EQ(m_first->GetPlaceWidth(1), 120);
    EXPECT_EQ(m_combo->width(), 120);
    EXPECT_EQ(m_combo->geometry(), m_first->GetItemRect(1));
    EXPECT_TRUE(m_combo->isVisible());
    EXPECT_FALSE(m_combo->isEditable());
    EXPECT_EQ(ui_test::pFindControl<CFlatComboBox>(&m_frame, 1010), m_combo);
    EXPECT_EQ(m_combo->font(), m_first->font());
    EXPECT_TRUE(m_first->IsSeparator(2));
    EXPECT_FALSE(m_first->IsControl(2));
    EXPECT_FALSE(m_first->IsSeparator(0));

    auto* label = new QLabel;
    // Puts a label in place of button 200 on the second bar.
    EXPECT_TRUE(m_second->CreateStatic("Signal Path", 0, 200, 1016, label, 80, 20));
    EXPECT_EQ(label->text(), "Signal Path");
    CFlatComboBox unplaced;
    // The second bar has only 200 and 201, so there is no place for the combo and the call fails.
    EXPECT_FALSE(m_second->CreateCombo(CBS_DROPDOWN, 999, 1, &unplaced, 50, 50)) << "no button 999";
}

TEST_F(ToolBarExTest, ButtonsSendTheirCommandToTheOwner)
{
    // Triggering the action reaches the frame as WM_COMMAND with the id in wParam.
    m_first->actions()[0]->trigger();
    EXPECT_EQ(m_frame.commands, (std::vector<UINT>{100}));
}

TEST_F(ToolBarExTest, ARemovalTheFrameRefusesDoesNotHappen)
{
    // When the frame refuses removal on the press, no drag starts and exactly one query is sent.
    // That query carries the place index, the command id and the bar's idFrom.
    m_frame.answers[TBN_QUERYDELETE] = 0;
    altPress(*m_first, 0);
    EXPECT_FALSE(CToolBarEx::bIsDragging());
    ASSERT_EQ(m_frame.queries.size(), 1u);
    EXPECT_EQ(m_frame.queries[0].hdr.code, TBN_QUERYDELETE);
    EXPECT_EQ(m_frame.queries[0].iItem, 0);
    EXPECT_EQ(m_frame.queries[0].idCommand, 100u);
    EXPECT_EQ(m_frame.queries[0].hdr.idFrom, CToolBarEx::AFX_IDW_TOOLBAR);
    // Without a drag, a release far off screen changes nothing.
    releaseAt(*m_first, QPoint(-500, -500));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 101, 0, 102}));

    // Even when the frame would allow it, a bar that is not adjustable starts no drag.
    m_first->SetAdjustable(false);
    m_frame.answers[TBN_QUERYDELETE] = 1;
    altPress(*m_first, 0);
    EXPECT_FALSE(CToolBarEx::bIsDragging()) << "a bar that is not adjustable";
}

TEST_F(ToolBarExTest, AltDragMovesAButtonWithinItsBar)
{
    // Dropping 100 after the last place moves it to the end, and the last query sent is the
    // insertion query.
    altPress(*m_first, 0);
    ASSERT_TRUE(CToolBarEx::bIsDragging());
    releaseAt(*m_first, afterLast(*m_first));
    EXPECT_FALSE(CToolBarEx::bIsDragging());
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{101, 0, 102, 100}));
    EXPECT_EQ(m_frame.queries.back().hdr.code, TBN_QUERYINSERT);

    // Just after itself: a separator before it.
    altPress(*m_first, 3);
    releaseAt(*m_first, afterLast(*m_first));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{101, 0, 102, 0, 100}));
}

TEST_F(ToolBarExTest, AnInsertionTheFrameRefusesLeavesTheButton)
{
    // When the insertion is refused, the button stays at its old place.
    m_frame.answers[TBN_QUERYINSERT] = 0;
    altPress(*m_first, 0);
    releaseAt(*m_first, afterLast(*m_first));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 101, 0, 102}));
}

TEST_F(ToolBarExTest, AltDragMovesAControlToAnotherBar)
{
    // The combo's place (index 1, id 101) is dropped before 201 on the second bar. It takes its
    // control with it, and the combo's parent becomes that bar.
    altPress(*m_first, 1);
    ASSERT_TRUE(CToolBarEx::bIsDragging());
    releaseAt(*m_first, before(*m_second, 1));
    EXPECT_EQ(places(*m_second), (std::vector<UINT>{200, 101, 201}));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 0, 102}));
    EXPECT_EQ(m_second->GetControl(1), m_combo);
    EXPECT_EQ(m_combo->parentWidget(), m_second);
    EXPECT_TRUE(m_combo->isVisible());

    // Its command now reaches the owner through the second bar.
    altPress(*m_first, 0);
    // The first bar is now {100, 0, 102}. Moving 100 to the end of the second bar gives it index 3
    // there.
    releaseAt(*m_first, afterLast(*m_second));
    EXPECT_EQ(places(*m_second), (std::vector<UINT>{200, 101, 201, 100}));
    m_second->actions()[3]->trigger();
    EXPECT_EQ(m_frame.commands, (std::vector<UINT>{100}));
    // The first bar's separator is now at its end and goes.
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{0, 102}));
}

TEST_F(ToolBarExTest, ADropOffEveryBarRemovesTheButtonAndTrailingSeparators)
{
    altPress(*m_first, 3);
    // Place 3 is 102, and the drop lands on the central widget, which belongs to no bar.
    releaseAt(*m_first, m_frame.centralWidget()->mapToGlobal(QPoint(50, 50)));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 101}))
        << "102 and the separator before it are gone, the control's place stays";

    // QPointer becomes null when the combo is deleted, so the test can check the deletion without
    // a dangling pointer.
    QPointer<CFlatComboBox> combo(m_combo);
    altPress(*m_first, 1);
    releaseAt(*m_first, m_frame.centralWidget()->mapToGlobal(QPoint(50, 50)));
    EXPECT_EQ(places(*m_first), (std::vector<UINT>{100}));
    EXPECT_TRUE(combo.isNull()) << "a removed place's control goes with it";
}

TEST_F(ToolBarExTest, EscapeEndsTheDragWithoutAChange)
{
    // Escape ends the drag whether it comes as a key press or as a key release.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    {
        altPress(*m_first, 0);
        ASSERT_TRUE(CToolBarEx::bIsDragging());
        // The drag first moves over the second bar, so cancelling must also drop the pending
        // target.
        dragTo(*m_first, before(*m_second, 0));
        QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_first, &escape);
        EXPECT_FALSE(CToolBarEx::bIsDragging());
        // The release after Escape must not drop anything.
        releaseAt(*m_first, before(*m_second, 0));
        EXPECT_EQ(places(*m_first), (std::vector<UINT>{100, 101, 0, 102}));
        EXPECT_EQ(places(*m_second), (std::vector<UINT>{200, 201}));
    }
}

// The idle update greys a control placed on the bar by its own command's
// rule, as it greys buttons, and brings it back; the control keeps its
// value, and a control or button the frame has no rule for stays as it is.
TEST_F(ToolBarExTest, TheIdleUpdateGreysControlsByTheirCommandAsItGreysButtons)
{
    auto* box = new QCheckBox;
    // Replaces 201 on the second bar with a checkbox whose command id is 5000.
    ASSERT_TRUE(m_second->CreateButton("Tune", BS_AUTOCHECKBOX, 201, 5000, box, 60, 20));
    box->setChecked(true);
    m_combo->addItems({"Path 1", "Path 2"});
    m_combo->setCurrentIndex(1);
    const auto states = [this, box]
    {
        return std::vector<bool>{m_first->actions()[0]->isEnabled(), m_combo->isEnabled(),
                                 m_second->actions()[0]->isEnabled(), box->isEnabled()};
    };
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on ? "enabled" : "greyed");
        // The combo's place keeps the id of the button it replaced (101),
        // which the frame's rule must not be asked for.
        m_frame.enabled = {{100, on}, {1010, on}, {5000, on}, {101, !on}};
        m_first->OnIdleUpdateCmdUI();
        m_second->OnIdleUpdateCmdUI();
        // 200 has no rule, so it stays enabled both times.
        EXPECT_EQ(states(), (std::vector<bool>{on, on, true, on}));
        EXPECT_EQ(m_combo->currentIndex(), 1);
        EXPECT_TRUE(box->isChecked());
    }
}
