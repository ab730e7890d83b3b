/*
 * Tests the signal list kept in a session: duplicate and potential-ambient marking on insert, the
 * messages sent to views and their order, delete-to-undo and undo, frequency changes, selections
 * by settings, clones and equality. Most tests work on the fixture's m_session through MakeSignal,
 * MakeView and All. Views are recording targets whose handlers can read the list, under its shared
 * lock, while a message is being handled. Two parameterized suites cover the edges of duplicate
 * windows and the equality of ambient lists.
 */
#include "SignalsFixture.h"

#include "support/ListSettings.h"
#include "support/Segment.h"
#include "testsupport/SignalsByAddress.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace
{
// Gathers each signal's frequency in the order given, so a list's order can be checked with one
// EXPECT_EQ against plain numbers.
std::vector<double> Freqs(const std::vector<CSignal*>& signals)
{
    std::vector<double> freqs;
    for (const CSignal* signal : signals)
        freqs.push_back(signal->dGetFreq());
    return freqs;
}

// Gathers peak amplitudes in the order given; used to check which signals a top-N selection
// picked.
std::vector<float> Peaks(const std::vector<CSignal*>& signals)
{
    std::vector<float> peaks;
    for (const CSignal* signal : signals)
        peaks.push_back(signal->fGetPeakAmp());
    return peaks;
}
} // namespace

// ---------------------------------------------------------------- marking

struct EdgeCase
{
    // Printed by PrintTo and turned into the test's name by the generator below.
    const char* name;
    double f1, f2;
    // Uncertainty of each signal, passed as the third argument of MakeSignal; NOVAL gives a signal
    // no window.
    float u1, u2;
    // Share of the uncertainty that makes the window on each side, e.g. 20 % of 100 kHz gives 100
    // MHz plus or minus 20 kHz.
    float percent;
    // Expected duplicate state of the first and of the second signal after insertion.
    SIGSTATUS dup1, dup2;
    // Lets gtest print a case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

class DuplicateEdgeTest : public SignalsTest, public ::testing::WithParamInterface<EdgeCase>
{
};

// Two signals are duplicates only when each lies in the other's window, so both get the same state
// in every case.
TEST_P(DuplicateEdgeTest, MarksBothOnlyWhenEachLiesInTheOthersWindow)
{
    const EdgeCase& c = GetParam();
    // Set before inserting, because marking happens during the insert.
    m_session.m_fPercent = c.percent;
    CSignal* a = MakeSignal(c.f1, 10.0f, c.u1);
    CSignal* b = MakeSignal(c.f2, 10.0f, c.u2);
    // One vector insert marks the two signals against each other.
    m_session.m_signals.Insert(std::vector<CSignal*>{a, b}, nullptr);
    EXPECT_EQ(a->eGetDuplicate(), c.dup1);
    EXPECT_EQ(b->eGetDuplicate(), c.dup2);

    // A single insertion marks the new signal the same way.
    m_session.m_signals.Remove(b);
    // Resets the state so the next check shows the single insert's marking, not the value left
    // from the vector insert.
    b->SetDuplicate(SIGSTATUS_NO);
    m_session.m_signals.Insert(b, nullptr);
    EXPECT_EQ(b->eGetDuplicate(), c.dup2);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DuplicateEdgeTest,
    ::testing::Values(
        // 100 kHz uncertainty at 20 %: windows of plus or minus 20 kHz.
        EdgeCase{"inside", 100.0e6, 100.01e6, 100e3f, 100e3f, 20.0f, SIGSTATUS_YES, SIGSTATUS_YES},
        EdgeCase{"narrow", 100.0e6, 100.01e6, 5e3f, 5e3f, 20.0f, SIGSTATUS_NO, SIGSTATUS_NO},
        EdgeCase{"on the edge", 100.0e6, 100.02e6, 100e3f, 100e3f, 20.0f, SIGSTATUS_YES,
                 SIGSTATUS_YES},
        EdgeCase{"just past the edge", 100.0e6, 100.0200001e6, 100e3f, 100e3f, 20.0f, SIGSTATUS_NO,
                 SIGSTATUS_NO},
        // Only one window holds the other signal: no match either way.
        EdgeCase{"one-sided", 100.0e6, 100.1e6, 1e6f, NOVAL, 20.0f, SIGSTATUS_NO, SIGSTATUS_NO},
        // Without uncertainty only an equal frequency matches.
        EdgeCase{"same frequency", 100.0e6, 100.0e6, NOVAL, NOVAL, 20.0f, SIGSTATUS_YES,
                 SIGSTATUS_YES},
        EdgeCase{"percent zero", 100.0e6, 100.01e6, 100e3f, 100e3f, 0.0f, SIGSTATUS_NO,
                 SIGSTATUS_NO}),
    [](const auto& info)
    {
        // Test names allow only letters, digits and underscores, so "just past the edge" becomes
        // just_past_the_edge and "one-sided" becomes one_sided.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A signal 10 kHz from an ambient with 100 kHz uncertainty is marked both duplicate and potential
// ambient, while the ambient keeps its own duplicate state at No.
TEST_F(SignalsTest, DuplicateOfAnAmbientIsAPotentialAmbient)
{
    CSignal* ambient = MakeSignal(100.0e6, 10.0f, 100e3f);
    m_session.m_signals.AmbientInsert(ambient);
    CSignal* near = MakeSignal(100.01e6, 20.0f, 100e3f);
    m_session.m_signals.Insert(near, nullptr);
    EXPECT_EQ(near->eGetDuplicate(), SIGSTATUS_YES);
    EXPECT_EQ(near->eGetPotentialAmbient(), SIGSTATUS_YES);
    EXPECT_TRUE(ambient->bGetAmbient());
    EXPECT_EQ(ambient->eGetDuplicate(), SIGSTATUS_NO);

    // A duplicate of no ambient with a signal above its window: "No".
    CSignal* a = MakeSignal(200.0e6, 10.0f, 100e3f);
    // a and b are duplicates of each other, but no ambient is near them.
    CSignal* b = MakeSignal(200.01e6, 10.0f, 100e3f);
    // Preset to Yes, so the check shows the insert marking it back to No.
    a->SetPotentialAmbient(SIGSTATUS_YES);
    // The only ambient lies 100 MHz above the pair's windows.
    m_session.m_signals.AmbientInsert(MakeSignal(300.0e6, 1.0f));
    m_session.m_signals.Insert(std::vector<CSignal*>{a, b}, nullptr);
    EXPECT_EQ(a->eGetPotentialAmbient(), SIGSTATUS_NO);
}

// A state set by the user, with its user-updated flag set, keeps its value through insert, both
// forms of UpdateDuplicateState, a selection and a delete. b still gets an automatic Yes, because
// a lies in its window whatever a's own state is.
TEST_F(SignalsTest, UserSetStatesSurviveEveryRemarking)
{
    CSignal* a = MakeSignal(100.0e6, 10.0f, 100e3f);
    CSignal* b = MakeSignal(100.01e6, 10.0f, 100e3f);
    CSignal* lone = MakeSignal(500.0e6, 10.0f, 100e3f);
    a->SetDuplicate(SIGSTATUS_USER_SET_NO);
    a->SetUserUpdatedDuplicate(true);
    lone->SetDuplicate(SIGSTATUS_USER_SET_YES);
    lone->SetUserUpdatedDuplicate(true);
    lone->SetPotentialAmbient(SIGSTATUS_USER_SET_YES);
    lone->SetUserUpdatedPotentialAmbient(true);
    m_session.m_signals.Insert(std::vector<CSignal*>{a, b, lone}, nullptr);

    auto check = [&]
    {
        EXPECT_EQ(a->eGetDuplicate(), SIGSTATUS_USER_SET_NO);
        EXPECT_EQ(b->eGetDuplicate(), SIGSTATUS_YES);
        EXPECT_EQ(lone->eGetDuplicate(), SIGSTATUS_USER_SET_YES);
        EXPECT_EQ(lone->eGetPotentialAmbient(), SIGSTATUS_USER_SET_YES);
    };
    check();
    // Marks the whole list again with a 20 % window.
    m_session.m_signals.UpdateDuplicateState(20.0f);
    check();
    // Marks again around a alone.
    m_session.m_signals.UpdateDuplicateState(a);
    check();
    CListSettings settings;
    std::vector<CSignal*> shown;
    m_session.m_signals.GetSignalList(&settings, shown);
    check();
    // Lies between a and b, inside both windows, but is never put in the list.
    CSignal* extra = MakeSignal(100.005e6, 10.0f, 100e3f);
    // Deleting a signal the list does not hold must leave the marks as they are. The test still
    // owns extra and frees it itself.
    m_session.m_signals.Delete(std::vector<CSignal*>{extra}, nullptr); // not in the list
    delete extra;
    check();
}

// ---------------------------------------------------------------- messages

TEST_F(SignalsTest, MultiSignalInsertAndDeleteSendTheirMessagesInOrder)
{
    CSignalList& list = m_session.m_signals;
    CRecordingTarget* listView = MakeView();
    CRecordingTarget* testView = MakeView();
    // Adding the same view twice must not double its messages: the expected list below holds each
    // message once.
    list.AddView(listView);
    list.AddView(listView); // once only
    // A session view receives the same list messages as a list view.
    m_session.AddView(testView);

    // The list view reads what it is told about, under the shared lock, on
    // its own thread while the list's writer waits for it.
    std::vector<std::vector<double>> seen;
    // Records which change GetModifiedSignals reports while WM_TREENODE_MODIFIED is handled: 100
    // plus the deleted count, 200 plus the inserted count, or 0.
    std::vector<std::size_t> published;
    listView->SetHandler(
        [&](UINT message, WPARAM, LPARAM lParam) -> LRESULT
        {
            // Readers must be able to take this lock while a message is being handled, or the test
            // would hang.
            std::shared_lock lock(*list.pGetLock());
            if (message == WM_INSERT_COL_SIGNALS || message == WM_REMOVE_SIGNALS)
                seen.push_back(Freqs(*reinterpret_cast<const std::vector<CSignal*>*>(lParam)));
            if (message == WM_TREENODE_MODIFIED)
            {
                const std::vector<CSignal*>*deleted, *inserted, *modified, *newValues;
                list.GetModifiedSignals(deleted, inserted, modified, newValues);
                // An insert of three gives 203; a delete of two gives 102.
                published.push_back(deleted    ? 100 + deleted->size()
                                    : inserted ? 200 + inserted->size()
                                               : 0);
            }
            return 0;
        });

    // Given out of frequency order. seen[0] shows that the message carries them in the order
    // given, not sorted.
    std::vector<CSignal*> signals{MakeSignal(3e6, 1.0f), MakeSignal(1e6, 2.0f),
                                  MakeSignal(2e6, 3.0f)};
    list.Insert(signals, nullptr);
    ASSERT_EQ(list.size(), 3u);
    // Deletes the 3 MHz and 2 MHz signals, leaving only 1 MHz.
    list.Delete(std::vector<CSignal*>{signals[0], signals[2]}, nullptr);

    // Each change sends its column message, then the tree-modified message; the delete ends with a
    // redisplay.
    const std::vector<UINT> expected{WM_INSERT_COL_SIGNALS, WM_TREENODE_MODIFIED, WM_REMOVE_SIGNALS,
                                     WM_TREENODE_MODIFIED, WM_REDISPLAY_SIGNALS};
    EXPECT_EQ(listView->GetMessages(), expected);
    EXPECT_EQ(testView->GetMessages(), expected);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<double>{3e6, 1e6, 2e6}));
    EXPECT_EQ(seen[1], (std::vector<double>{3e6, 2e6}));
    EXPECT_EQ(published, (std::vector<std::size_t>{203, 102}));
    EXPECT_EQ(Freqs(All()), (std::vector<double>{1e6}));

    // A view that caused a change is not told about it; a sender that is no
    // view excludes nobody.
    list.Insert(std::vector<CSignal*>{MakeSignal(5e6, 1.0f)}, listView);
    // listView caused this insert, so its count stays at 1 from the first insert, while testView
    // reaches 2.
    EXPECT_EQ(listView->nCount(WM_INSERT_COL_SIGNALS), 1u);
    EXPECT_EQ(testView->nCount(WM_INSERT_COL_SIGNALS), 2u);
    // A single insert sends WM_INSERT_SIGNAL, again to every view except the sender.
    list.Insert(MakeSignal(6e6, 1.0f), listView);
    EXPECT_EQ(listView->nCount(WM_INSERT_SIGNAL), 0u);
    EXPECT_EQ(testView->nCount(WM_INSERT_SIGNAL), 1u);
    list.RemoveView(listView);
    m_session.RemoveView(testView);
}

// ---------------------------------------------------------------- undo

TEST_F(SignalsTest, DeletedSignalsComeBackThroughUndo)
{
    CSignalList& list = m_session.m_signals;
    CRecordingTarget* testView = MakeView();
    m_session.AddView(testView);
    std::vector<double> undone;
    // Keeps the last WM_INSERT_COL_SIGNALS seen. The insert below also sends one, and Undo's later
    // message overwrites it.
    testView->SetHandler(
        [&](UINT message, WPARAM, LPARAM lParam) -> LRESULT
        {
            if (message == WM_INSERT_COL_SIGNALS)
                undone = Freqs(*reinterpret_cast<const std::vector<CSignal*>*>(lParam));
            return 0;
        });
    CSignal* a = MakeSignal(1e6, 1.0f);
    CSignal* b = MakeSignal(2e6, 2.0f);
    CSignal* c = MakeSignal(3e6, 3.0f);
    CSignal* kept = MakeSignal(4e6, 4.0f);
    list.Insert(std::vector<CSignal*>{a, b, c, kept}, nullptr);
    // A plain insert pushes no undo item, so there is no undo name.
    EXPECT_EQ(m_session.m_undo.sGetNextUndoItemName(), "");

    // Not in the list, and on the stack, so DeleteToUndo must skip it.
    CSignal outside(9e6, 1.0f);
    // Only messages sent after this point are checked.
    const std::size_t before = testView->GetMessages().size();
    list.DeleteToUndo(std::vector<CSignal*>{a, &outside, b, c}, nullptr);
    EXPECT_EQ(list.size(), 1u);
    const std::vector<UINT> messages = testView->GetMessages();
    // Moving signals to undo sends the same three messages as a delete.
    EXPECT_EQ(std::vector<UINT>(messages.begin() + before, messages.end()),
              (std::vector<UINT>{WM_REMOVE_SIGNALS, WM_TREENODE_MODIFIED, WM_REDISPLAY_SIGNALS}));
    ASSERT_EQ(m_session.m_undo.nGetStackSize(), 1u);
    CUndoItem* item = m_session.m_undo.pPeekUndoItem();
    EXPECT_EQ(item->lGetClassIndicator(), UNDO_SIGNALS);
    std::vector<CPersists*> held;
    item->GetUndoContents(held);
    // The item holds only the list's signals, in the order given, without the outside one.
    EXPECT_EQ(held, (std::vector<CPersists*>{a, b, c}));
    EXPECT_EQ(m_session.m_undo.sGetNextUndoItemName(), "Undo Signals");
    EXPECT_EQ(a->fGetPeakAmp(), 1.0f); // alive in the item

    // Deleting none of the list's signals pushes nothing.
    list.DeleteToUndo(std::vector<CSignal*>{&outside}, nullptr);
    EXPECT_EQ(m_session.m_undo.nGetStackSize(), 1u);

    // Undo puts the signals back and pops the item, so the stack is empty again.
    m_session.m_undo.Undo();
    // The insert message carries them in reverse of the held order, 3, 2 then 1 MHz, while the
    // list itself returns to frequency order.
    EXPECT_EQ(undone, (std::vector<double>{3e6, 2e6, 1e6}));
    EXPECT_EQ(Freqs(All()), (std::vector<double>{1e6, 2e6, 3e6, 4e6}));
    EXPECT_EQ(m_session.m_undo.nGetStackSize(), 0u);
    EXPECT_EQ(m_mainWnd->nGetOutlookFolder(), 1);
    m_session.RemoveView(testView);
}

// ---------------------------------------------------------------- frequency changes

TEST_F(SignalsTest, ASignalWhoseFrequencyChangesCanStillBeFoundAndDeleted)
{
    CSignalList& list = m_session.m_signals;
    CRecordingTarget* listView = MakeView();
    list.AddView(listView);
    CSignal* low = MakeSignal(1e6, 1.0f);
    CSignal* mid = MakeSignal(2e6, 2.0f);
    CSignal* high = MakeSignal(3e6, 3.0f);
    list.Insert(std::vector<CSignal*>{low, mid, high}, nullptr);

    // Modify moves the signal to its new place.
    CSignal moved(*low);
    // A copy with a new frequency serves as the new value; the original stays in the list until
    // Modify.
    moved.SetFreq(5e6);
    // Old values are given by pointer; low goes from first place to last.
    list.Modify(std::vector<CSignal*>{low}, std::vector<CSignal*>{&moved}, nullptr);
    EXPECT_EQ(Freqs(All()), (std::vector<double>{2e6, 3e6, 5e6}));
    EXPECT_EQ(listView->GetMessages().back(), WM_UPDATE_COL_SIGNALS);

    // So does UpdateByValue (old values found by value).
    CSignal oldValue(*mid);
    // Neither copy is in the list. UpdateByValue finds mid because it equals oldValue, then gives
    // mid newValue's frequency and comment.
    CSignal newValue(*mid);
    newValue.SetFreq(7e6);
    newValue.SetComment("moved");
    list.UpdateByValue(std::vector<CSignal*>{&oldValue}, std::vector<CSignal*>{&newValue});
    EXPECT_EQ(Freqs(All()), (std::vector<double>{3e6, 5e6, 7e6}));
    EXPECT_EQ(mid->sGetComment(), "moved");
    // Remove returns the signal it took out and leaves it to the caller, who frees it.
    EXPECT_EQ(list.Remove(mid), mid);
    EXPECT_EQ(list.Remove(low), low);
    delete mid;
    delete low;

    // A signal changed behind the list's back is still found when it is
    // moved or removed.
    high->SetFreq(0.5e6);
    // high's frequency was set directly; UpdateFrequency still finds it and moves it to its new
    // place.
    list.UpdateFrequency(high);
    EXPECT_EQ(Freqs(All()), (std::vector<double>{0.5e6}));
    // A signal the list does not hold is not taken in.
    CSignal stranger(8e6, 1.0f);
    // stranger is never in the list, so the list's size stays at 1.
    list.UpdateFrequency(&stranger);
    EXPECT_EQ(list.size(), 1u);
    list.RemoveView(listView);
}

// pFindByValue returns a signal equal to the probe. Repeated calls take turns among equal signals:
// first, second, then first again. other shares the frequency but not the peak, so it never
// matches.
TEST_F(SignalsTest, FindByValueTakesTurnsAmongEqualSignals)
{
    CSignalList& list = m_session.m_signals;
    CSignal* first = MakeSignal(1e6, 1.0f);
    // An equal copy of first, so two signals in the list match the probe.
    CSignal* second = new CSignal(*first);
    CSignal* other = MakeSignal(1e6, 2.0f);
    list.Insert(std::vector<CSignal*>{first, other, second}, nullptr);
    CSignal probe(*first);
    EXPECT_EQ(list.pFindByValue(&probe), first);
    EXPECT_EQ(list.pFindByValue(&probe), second);
    EXPECT_EQ(list.pFindByValue(&probe), first);
    // After first is deleted, only second matches, on every call.
    list.Delete(first);
    EXPECT_EQ(list.pFindByValue(&probe), second);
    EXPECT_EQ(list.pFindByValue(&probe), second);
    // No signal at 2 MHz equals the probe, so the result is null.
    probe.SetFreq(2e6);
    EXPECT_EQ(list.pFindByValue(&probe), nullptr);
}

// ---------------------------------------------------------------- selections

TEST_F(SignalsTest, WithoutSettingsEverySignalInFrequencyOrder)
{
    CSignalList& list = m_session.m_signals;
    // The ambient is listed together with the plain signals.
    list.AmbientInsert(MakeSignal(3e6, 1.0f));
    list.Insert(
        std::vector<CSignal*>{MakeSignal(2e6, 1.0f), MakeSignal(1e6, 1.0f), MakeSignal(2e6, 5.0f)},
        nullptr);
    const std::vector<CSignal*> all = All();
    EXPECT_EQ(Freqs(all), (std::vector<double>{1e6, 2e6, 2e6, 3e6}));
    // The two 2 MHz signals keep their insert order: peak 1 comes before peak 5.
    EXPECT_EQ(all[1]->fGetPeakAmp(), 1.0f); // equal frequencies keep their order
    // An equal frequency makes a duplicate, as in the "same frequency" edge case.
    EXPECT_TRUE(all[1]->bGetDuplicate());
}

TEST_F(SignalsTest, TopNInAscendingOrderOfTheDetectorAmplitude)
{
    CSignalList& list = m_session.m_signals;
    list.Insert(std::vector<CSignal*>{MakeSignal(1e6, 10.0f), MakeSignal(2e6, 40.0f),
                                      MakeSignal(3e6, 20.0f), MakeSignal(4e6, 30.0f),
                                      MakeSignal(5e6, NOVAL)},
                nullptr);
    CListSettings settings;
    // Style 3 keeps the m_lTopN highest by the detector's amplitude and lists them in ascending
    // order; the NOVAL signal is never picked.
    settings.m_nSignalFilterStyle = 3;
    settings.m_lTopN = 3;
    std::vector<CSignal*> shown;
    list.GetSignalList(&settings, shown);
    EXPECT_EQ(Peaks(shown), (std::vector<float>{20.0f, 30.0f, 40.0f}));

    // Top 0 selects nothing.
    settings.m_lTopN = 0;
    shown.clear();
    list.GetSignalList(&settings, shown);
    EXPECT_TRUE(shown.empty());
    settings.m_lTopN = 10;
    // None of these signals has a quasi-peak value, so no signal is selected even with 10 allowed;
    // shown is still empty from the step before.
    settings.m_nDetector = DETECTOR_QUASI_PEAK; // no quasi-peak values
    list.GetSignalList(&settings, shown);
    EXPECT_TRUE(shown.empty());
}

// Where the signals lie in memory never decides their order: a selection
// lists them in the list's order (by frequency; a move to another frequency
// goes there), the order a file keeps, and of equal amplitudes the top N
// take the later in the list.
TEST_F(SignalsTest, SelectionsFollowTheListsOrderWhateverTheAddresses)
{
    const struct
    {
        const char* what;
        std::vector<std::size_t> ranks; // address rank of the 1st to 4th added
    } cases[] = {
        {"addresses ascending", {0, 1, 2, 3}},
        {"addresses descending", {3, 2, 1, 0}},
        {"addresses interleaved", {2, 0, 3, 1}},
    };
    for (const auto& c : cases)
    {
        // A fresh list for each case, apart from the session.
        CSignalList list;
        // Four signals whose addresses rank as the case's ranks give.
        const std::vector<CSignal*> added = SignalsAtAddressRanks(c.ranks);
        // Given in add order: 4, 1, 3, then 2 MHz. Every peak is equal, so the top-N step has only
        // ties.
        const double freqs[] = {4e6, 1e6, 3e6, 2e6};
        for (std::size_t i = 0; i < added.size(); ++i)
        {
            added[i]->SetFreq(freqs[i]);
            added[i]->SetPeakAmp(10.0f);
        }
        // Single and vector inserts are mixed, so both ways of inserting are covered.
        list.Insert(added[0], nullptr);
        list.Insert(std::vector<CSignal*>{added[1], added[2]}, nullptr);
        list.Insert(added[3], nullptr);
        // Moves the first signal from 4 MHz to 0.5 MHz, to the head of the list.
        added[0]->SetFreq(0.5e6);
        list.UpdateFrequency(added[0]);

        CListSettings settings;
        std::vector<CSignal*> shown;
        list.GetSignalList(&settings, shown);
        // In frequency order: 0.5, 1, 2 then 3 MHz.
        EXPECT_EQ(shown, (std::vector<CSignal*>{added[0], added[1], added[3], added[2]})) << c.what;

        settings.m_nSignalFilterStyle = 3;
        settings.m_lTopN = 2;
        shown.clear();
        list.GetSignalList(&settings, shown);
        // With every amplitude equal, the two taken are the last two in the list, the 2 MHz and 3
        // MHz signals.
        EXPECT_EQ(shown, (std::vector<CSignal*>{added[2], added[3]})) << c.what;
    }
}

TEST_F(SignalsTest, DuplicatesShowOnlyTheHighestOfEachGroup)
{
    CSignalList& list = m_session.m_signals;
    // a, b and c are 5 to 15 kHz apart with 100 kHz uncertainty, so they form one group of
    // duplicates; b has the highest peak.
    CSignal* a = MakeSignal(100.0e6, 10.0f, 100e3f);
    CSignal* b = MakeSignal(100.01e6, 30.0f, 100e3f);
    CSignal* c = MakeSignal(100.015e6, 20.0f, 100e3f);
    CSignal* lone = MakeSignal(200.0e6, 5.0f, 100e3f);
    CSignal* ambient = MakeSignal(300.0e6, 5.0f);
    list.Insert(std::vector<CSignal*>{a, b, c, lone}, nullptr);
    list.AmbientInsert(ambient);

    CListSettings settings; // every signal, duplicates and ambients shown
    std::vector<CSignal*> shown;
    list.GetSignalList(&settings, shown);
    // Sorted by frequency because only which signals are selected is checked here.
    std::sort(shown.begin(), shown.end(),
              [](const CSignal* x, const CSignal* y) { return x->dGetFreq() < y->dGetFreq(); });
    // Of the group only b, the highest, is shown, with lone and the ambient.
    EXPECT_EQ(shown, (std::vector<CSignal*>{b, lone, ambient}));

    settings.m_bDuplicates = false;
    settings.m_bAmbients = false;
    shown.clear();
    list.GetSignalList(&settings, shown);
    std::sort(shown.begin(), shown.end(),
              [](const CSignal* x, const CSignal* y) { return x->dGetFreq() < y->dGetFreq(); });
    // With both flags off, every member of the group appears and the ambient is left out.
    EXPECT_EQ(shown, (std::vector<CSignal*>{a, b, c, lone}));

    // By trace, without duplicates.
    lone->SetTraceName("T1");
    b->SetTraceName("T1");
    settings.m_strTraceName = "T1";
    shown.clear();
    list.GetSignalList(&settings, shown);
    // b carries T1 too but is left out; only lone is selected.
    EXPECT_EQ(shown, (std::vector<CSignal*>{lone}));
}

TEST_F(SignalsTest, OverLimitComparesWithTheLineOrTheSettingsMargin)
{
    // A limit line at 20 units from 1 to 10 MHz, stored in the session under the name the settings
    // refer to.
    auto line = std::make_unique<CLimitLine>("Class B", "B", INTERPOLATION_LINEAR,
                                             INTERPOLATION_LINEAR, FREQ_HZ, AMP_DBM, 0);
    line->Insert(CSegment(1e6, 20.0f, 10e6, 20.0f));
    m_session.m_limitLines["Class B"] = std::move(line);

    CSignalList& list = m_session.m_signals;
    CSignal* below = MakeSignal(2e6, 10.0f);
    CSignal* margin = MakeSignal(3e6, 16.0f);
    CSignal* above = MakeSignal(4e6, 25.0f);
    // At 20 MHz the line has no value, so this signal is not selected under either limit style.
    CSignal* outside = MakeSignal(20e6, 99.0f); // the line has no value there
    list.Insert(std::vector<CSignal*>{below, margin, above, outside}, nullptr);

    CListSettings settings;
    // Style 1 keeps only signals above the line itself: 25 is above 20, while 10 and 16 are not.
    settings.m_nSignalFilterStyle = 1;
    settings.m_strLimitLine = "Class B";
    auto select = [&]
    {
        std::vector<CSignal*> shown;
        list.GetSignalList(&settings, shown);
        std::sort(shown.begin(), shown.end(),
                  [](const CSignal* x, const CSignal* y) { return x->dGetFreq() < y->dGetFreq(); });
        return shown;
    };
    EXPECT_EQ(select(), (std::vector<CSignal*>{above}));

    // Style 2: the margin these settings keep for the line.
    settings.m_nSignalFilterStyle = 2;
    // A margin of -5 lowers the level to 15, so 16 now passes and 10 still does not.
    settings.AddLimitMargin(CLimitMargin("Class B", true, -5));
    EXPECT_EQ(select(), (std::vector<CSignal*>{margin, above}));

    // An unknown line removes nothing.
    settings.m_strLimitLine = "None";
    // With a line name the session does not hold, all four signals are selected, the 20 MHz one
    // included.
    EXPECT_EQ(select(), (std::vector<CSignal*>{below, margin, above, outside}));
}

// ---------------------------------------------------------------- copies

TEST_F(SignalsTest, CopiesOwnTheirOwnSignals)
{
    CSignalList& list = m_session.m_signals;
    list.Insert(std::vector<CSignal*>{MakeSignal(1e6, 1.0f), MakeSignal(2e6, 2.0f)}, nullptr);
    list.AmbientInsert(MakeSignal(3e6, 3.0f));
    // The clone comes back as a tree node owned here, and is cast to reach the list's methods.
    std::unique_ptr<CTreeNode> clone(list.pClone());
    auto* copy = dynamic_cast<CSignalList*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->bIsEqual(list));
    std::vector<CSignal*> copied;
    copy->GetSignalList(nullptr, copied);
    std::vector<CSignal*> mine = All();
    // Every copied signal is a separate object from the list's own.
    for (std::size_t i = 0; i < mine.size(); ++i)
        EXPECT_NE(copied[i], mine[i]);

    // Changing a copied peak makes the lists unequal, while the comparison with true, which looks
    // at the ambients, still matches.
    copied[0]->SetPeakAmp(9.0f);
    EXPECT_FALSE(copy->bIsEqual(list));
    EXPECT_TRUE(copy->bIsEqual(list, true)); // the ambients are still equal
    // Removes only the one ambient, leaving the two plain signals.
    copy->DeleteAmbients();
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_FALSE(copy->bIsEqual(list, true));
}

namespace
{
// Two ambient lists, each given as signals of a pool by index, and whether
// they hold the same ambient signals.
struct AmbientsCase
{
    const char* name;
    // Pool indexes put in this list, in order; an index may repeat.
    std::vector<int> mine;
    std::vector<int> theirs;
    // Whether the two lists' ambients should compare equal.
    bool bEqual;
};

// Lets gtest print a case by its name.
void PrintTo(const AmbientsCase& c, std::ostream* out)
{
    *out << c.name;
}

class AmbientsEqualTest : public SignalsTest, public ::testing::WithParamInterface<AmbientsCase>
{
};
} // namespace

// Ambient signals of one frequency are the same in any order; any other
// difference in the values an ambient list keeps, or in their number, is
// not.
TEST_P(AmbientsEqualTest, SignalsOfOneFrequencyMatchInAnyOrder)
{
    const AmbientsCase& c = GetParam();
    // Three signals at 1 MHz with peaks 1, 2 and 3, and one at 2 MHz with peak 1.
    const std::vector<std::unique_ptr<CSignal>> pool = []
    {
        std::vector<std::unique_ptr<CSignal>> signals;
        for (auto [freq, peak] : {std::pair{1e6, 1.0f}, {1e6, 2.0f}, {1e6, 3.0f}, {2e6, 1.0f}})
            signals.emplace_back(MakeSignal(freq, peak));
        return signals;
    }();
    const auto fill = [&pool](CSignalList& list, const std::vector<int>& indexes)
    {
        for (int index : indexes)
            list.AmbientInsert(pool[static_cast<std::size_t>(index)]->pClone());
    };
    CSignalList mine;
    CSignalList theirs;
    fill(mine, c.mine);
    fill(theirs, c.theirs);
    // Checked both ways, because a one-sided comparison could hide an order-dependent result.
    EXPECT_EQ(theirs.bIsEqual(mine, true), c.bEqual);
    EXPECT_EQ(mine.bIsEqual(theirs, true), c.bEqual);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AmbientsEqualTest,
    ::testing::Values(AmbientsCase{"same order", {0, 1, 3}, {0, 1, 3}, true},
                      AmbientsCase{
                          "one frequency in another order", {0, 1, 2, 3}, {2, 0, 1, 3}, true},
                      AmbientsCase{"one value differs", {0, 1}, {1, 2}, false},
                      AmbientsCase{"one signal twice", {0, 0, 1}, {0, 1, 1}, false},
                      AmbientsCase{"one more", {0, 1}, {1, 0, 0}, false},
                      AmbientsCase{"another frequency", {0, 3}, {3, 1}, false}),
    [](const ::testing::TestParamInfo<AmbientsCase>& info)
    {
        // Keeps only letters and digits, so "one frequency in another order" becomes
        // onefrequencyinanotherorder.
        std::string name;
        for (char ch : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });

// Making a signal ambient, and plain again, marks its duplicates again and
// tells every view of the list with the signals changed.
TEST_F(SignalsTest, SetAmbientMarksTheListAgainAndTellsEveryView)
{
    CSignalList& list = m_session.m_signals;
    // high and low are 10 kHz apart with 100 kHz uncertainty, so low is a duplicate of high; above
    // lies far from both.
    CSignal* high = MakeSignal(100.0e6, 20.0f, 100e3f);
    CSignal* low = MakeSignal(100.01e6, 10.0f, 100e3f);
    CSignal* above = MakeSignal(300.0e6, 1.0f);
    list.Insert(std::vector<CSignal*>{high, low, above}, nullptr);
    ASSERT_EQ(low->eGetPotentialAmbient(), SIGSTATUS_NO);
    CRecordingTarget* view = MakeView();
    list.AddView(view);
    std::vector<std::vector<CSignal*>> told;
    view->SetHandler(
        [&told](UINT message, WPARAM, LPARAM lParam) -> LRESULT
        {
            if (message == WM_UPDATE_COL_SIGNALS)
                told.push_back(*reinterpret_cast<const std::vector<CSignal*>*>(lParam));
            return 0;
        });
    // Not in the list: SetAmbient must leave it unchanged and must not report it.
    CSignal outside(100.0e6, 30.0f); // in no list

    struct Step
    {
        bool bAmbient;
        SIGSTATUS lowPotential;
    };
    // Making high ambient makes low a potential ambient; making high plain again turns low back to
    // No.
    for (const Step& step : {Step{true, SIGSTATUS_YES}, Step{false, SIGSTATUS_NO}})
    {
        told.clear();
        // Called through the GUI helper, whose result must be true.
        EXPECT_TRUE(m_gui.Invoke([&] { return list.SetAmbient({high, &outside}, step.bAmbient); }));
        EXPECT_EQ(high->bGetAmbient(), step.bAmbient);
        EXPECT_FALSE(outside.bGetAmbient());
        EXPECT_EQ(low->eGetPotentialAmbient(), step.lowPotential);
        // Only high, once, in one update message.
        EXPECT_EQ(told, (std::vector<std::vector<CSignal*>>{{high}}));
    }
    // Nothing changed: nothing told.
    told.clear();
    // high is already plain, so nothing changes and no message is sent.
    EXPECT_TRUE(m_gui.Invoke([&] { return list.SetAmbient({high}, false); }));
    EXPECT_TRUE(told.empty());
    list.RemoveView(view);
}

// A worker thread inserts 200 signals, one at a time, while the GUI thread keeps selecting from
// the list and the view reads the list on each insert message.
TEST_F(SignalsTest, WorkerInsertsWhileAViewReads)
{
    CSignalList& list = m_session.m_signals;
    CRecordingTarget* listView = MakeView();
    list.AddView(listView);
    std::size_t lastCount = 0;
    listView->SetHandler(
        [&](UINT message, WPARAM, LPARAM) -> LRESULT
        {
            if (message == WM_INSERT_SIGNAL)
            {
                std::vector<CSignal*> shown;
                list.GetSignalList(nullptr, shown);
                lastCount = shown.size();
            }
            return 0;
        });
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                list.Insert(MakeSignal(1e6 + i * 1e3, 1.0f, 5e3f), nullptr);
        });
    for (int i = 0; i < 50; ++i)
    {
        std::vector<CSignal*> shown;
        CListSettings settings;
        m_gui.Invoke([&] { list.GetSignalList(&settings, shown); });
    }
    worker.join();
    // An empty call to the GUI thread after the join, before the counts are checked.
    m_gui.Invoke([] {});
    // The last insert message's handler saw all 200 signals.
    EXPECT_EQ(lastCount, 200u);
    EXPECT_EQ(listView->nCount(WM_INSERT_SIGNAL), 200u);
    list.RemoveView(listView);
}
