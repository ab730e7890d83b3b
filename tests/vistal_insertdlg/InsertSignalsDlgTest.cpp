// The insert signals dialog as the user drives it: which series go into the
// test's signal list (each in one insertion), and which entries are refused
// with which message, leaving the list untouched and the dialog open.

#include "vistal/ui/signallist/InsertSignalsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using ui_test::pFindControl;

namespace
{
using Dlg = CInsertSignalsDlg;

// What the user types: a control id and its text.
using Entries = std::vector<std::pair<int, const char*>>;

// Expected values for one inserted signal, in MHz. The test multiplies both by 1e6 before
// comparing, so {100, 0.1} must read back as a frequency of 100e6 and an uncertainty of 0.1e6.
struct Inserted
{
    double dFreqMHz;
    double dUncertaintyMHz;
};

// Each case calls Fresh before it runs. That gives it a new session with an empty signal list, a
// recording view that counts the list's notifications, and no messages shown yet.
class InsertSignalsDlgTest : public ::testing::Test
{
protected:
    // Set once for the whole suite. The refused-entry cases compare message texts and captions in
    // English, so they depend on this language.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // Typed frequencies are read as MHz. This is why "100" must come back as 100e6.
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        Fresh();
    }
    // The view is detached while m_pSession still exists, because TearDown runs before the members
    // are destroyed. The application's session pointer is cleared so it does not outlive the
    // session it points to.
    void TearDown() override
    {
        List().RemoveView(m_pListView.get());
        m_app.m_pSession = nullptr;
    }

    // A new test whose signal list records its notifications, and no
    // messages shown yet.
    void Fresh()
    {
        // On the first call there is no session yet. Only later calls detach the view from the old
        // list before that session is replaced.
        if (m_pSession)
            List().RemoveView(m_pListView.get());
        m_pSession = std::make_unique<CSession>(false);
        m_app.m_pSession = m_pSession.get();
        m_pListView = std::make_unique<CRecordingTarget>();
        List().AddView(m_pListView.get());
        // Clears earlier messages, so each case sees only the messages its own run produced.
        ui_test::ResetMessages();
    }

    CSignalList& List() { return *m_pSession->pGetSignalList(); }

    // Opens the dialog, ticks the boxes, types the entries and presses
    // Insert; true when the dialog was still open afterwards.
    bool Insert(bool narrowband, bool broadband, const Entries& entries)
    {
        // DoModal blocks until the dialog ends. The zero-delay single shot therefore runs the
        // interaction inside the dialog's own event loop.
        Dlg dialog;
        bool open = false;
        QTimer::singleShot(
            0, &dialog,
            [&]
            {
                pFindControl<QAbstractButton>(&dialog, Dlg::IDC_NARROWBAND)->setChecked(narrowband);
                pFindControl<QAbstractButton>(&dialog, Dlg::IDC_BROADBAND)->setChecked(broadband);
                for (const auto& [id, text] : entries)
                    pFindControl<QLineEdit>(&dialog, id)->setText(text);
                pFindControl<QPushButton>(&dialog, Dlg::IDC_INSERT)->click();
                // Visibility is read right after Insert and before reject. It is true only when
                // Insert refused the entries and kept the dialog open. The reject then ends
                // DoModal.
                open = dialog.isVisible();
                if (open)
                    dialog.reject();
            });
        dialog.DoModal();
        return open;
    }

    std::vector<CSignal*> Signals()
    {
        std::vector<CSignal*> signals;
        // The signals in the list's order, which the cases expect to be frequency order.
        List().GetSignalList(nullptr, signals);
        return signals;
    }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<CRecordingTarget> m_pListView;
};

// A fundamental of 100 with 3 harmonics and 0.1 uncertainty. The cases expect 100, 200 and 300 MHz
// with uncertainties of 0.1, 0.2 and 0.3. Each harmonic's uncertainty scales with its multiple.
const Entries NARROW_100MHZ = {
    {Dlg::IDC_FUNDAMENTAL, "100"}, {Dlg::IDC_HARMONICS, "3"}, {Dlg::IDC_UNCERTAINTY, "0.1"}};

Entries Broad(const char* start, const char* stop, const char* step)
{
    return {{Dlg::IDC_START, start}, {Dlg::IDC_STOP, stop}, {Dlg::IDC_STEP, step}};
}

// a is taken by value, so the lists passed in stay unchanged. This lets both boxes' entries be
// typed in a single run.
Entries Join(Entries a, const Entries& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// count points with zero uncertainty, starting at start and spaced by step. Grid(30, 0.1, 11)
// gives 30, 30.1, …, 31, so the last point lies exactly on the stop.
std::vector<Inserted> Grid(double start, double step, int count)
{
    std::vector<Inserted> result;
    for (int i = 0; i < count; ++i)
        result.push_back({start + i * step, 0});
    return result;
}
} // namespace

TEST_F(InsertSignalsDlgTest, InsertsEachSeriesOnceAndCloses)
{
    struct Case
    {
        const char* name;
        bool narrowband;
        bool broadband;
        Entries entries;
        std::vector<Inserted> expected; // in frequency order
        // The number of WM_INSERT_COL_SIGNALS notifications the view must see. There is one per
        // series that yields signals, and none when nothing is inserted.
        size_t insertions;
    };
    // Step 0.4 stops at 30.8 because 31.2 is past the stop of 31. Step 0.5 lands on 31 and
    // includes it. Zero harmonics inserts nothing and notifies nothing. Both series together
    // interleave by frequency and notify twice.
    const std::vector<Case> cases = {
        {"harmonics", true, false, NARROW_100MHZ, {{100, 0.1}, {200, 0.2}, {300, 0.3}}, 1},
        {"no harmonics",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "100"}, {Dlg::IDC_HARMONICS, "0"}},
         {},
         0},
        {"step 0.4", false, true, Broad("30", "31", "0.4"), {{30, 0}, {30.4, 0}, {30.8, 0}}, 1},
        {"step 0.5", false, true, Broad("30", "31", "0.5"), {{30, 0}, {30.5, 0}, {31, 0}}, 1},
        {"step 0.1 reaches the stop", false, true, Broad("30", "31", "0.1"), Grid(30, 0.1, 11), 1},
        {"one point, step 0", false, true, Broad("45", "45", "0"), {{45, 0}}, 1},
        {"both series",
         true,
         true,
         Join(NARROW_100MHZ, Broad("150", "250", "100")),
         {{100, 0.1}, {150, 0}, {200, 0.2}, {250, 0}, {300, 0.3}},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        // Insert returns false here because a successful Insert closes the dialog.
        EXPECT_FALSE(Insert(c.narrowband, c.broadband, c.entries));
        const std::vector<CSignal*> signals = Signals();
        ASSERT_EQ(signals.size(), c.expected.size());
        for (size_t i = 0; i < signals.size(); ++i)
        {
            // A millihertz tolerance. For example, the eleventh point of the 0.1 grid must be 31e6
            // to within 1e-3.
            EXPECT_NEAR(signals[i]->dGetFreq(), c.expected[i].dFreqMHz * 1e6, 1e-3) << i;
            // A looser tolerance of 0.01 for the uncertainty, which is compared as a float.
            EXPECT_NEAR(signals[i]->fGetFreqUncertainty(), c.expected[i].dUncertaintyMHz * 1e6,
                        0.01)
                << i;
            EXPECT_EQ(signals[i]->sGetComment(), "User Created");
            EXPECT_EQ(signals[i]->sGetTraceName(), "User Created");
        }
        EXPECT_EQ(m_pListView->nCount(WM_INSERT_COL_SIGNALS), c.insertions);
        // A successful insertion shows no message at all.
        EXPECT_TRUE(ui_test::Messages().GetIds().empty());
    }
}

TEST_F(InsertSignalsDlgTest, RefusedEntriesInsertNothingAndStayOpen)
{
    struct Case
    {
        const char* name;
        bool narrowband;
        bool broadband;
        Entries entries;
        unsigned int message;
        const char* text; // checked when given
    };
    // A valid broadband range. It is paired with bad narrowband text to show that one bad series
    // refuses both.
    const Entries okBroad = Broad("30", "31", "0.5");
    // Cases named "X before Y" hold both faults and fix which one is reported. A negative
    // uncertainty with a negative fundamental reports 813, while the negative fundamental alone
    // reports 815. A start of 0, stop of 1000 and step of 0.000001 gives 1e9 points. Message 0
    // leaves the id unchecked and checks only the text.
    const std::vector<Case> cases = {
        {"no box", false, false, NARROW_100MHZ, 809, "No check boxes are selected."},
        {"negative uncertainty before negative fundamental",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "-1"}, {Dlg::IDC_UNCERTAINTY, "-0.1"}},
         813,
         nullptr},
        {"negative fundamental",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "-1"}},
         815,
         "No negative number is allowed. (Frequency)."},
        {"negative start", false, true, Broad("-1", "31", "0.5"), 815, nullptr},
        {"negative stop before start above stop", false, true, Broad("30", "-1", "0.5"), 815,
         nullptr},
        {"start above stop", false, true, Broad("31", "30", "0.5"), 810, nullptr},
        {"step 0 over a range", false, true, Broad("30", "31", "0"), 812, nullptr},
        {"negative step", false, true, Broad("30", "31", "-0.5"), 1318, nullptr},
        {"a billion points", false, true, Broad("0", "1000", "0.000001"), Dlg::IDS_TOO_MANY_SIGNALS,
         nullptr},
        {"too many harmonics",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "1"}, {Dlg::IDC_HARMONICS, "100001"}},
         Dlg::IDS_TOO_MANY_SIGNALS,
         nullptr},
        {"a highest harmonic past every frequency",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "1e300"}, {Dlg::IDC_HARMONICS, "100000"}},
         4819,
         "Fundamental must be a number"},
        {"a harmonic's uncertainty past a float",
         true,
         false,
         {{Dlg::IDC_FUNDAMENTAL, "1"},
          {Dlg::IDC_HARMONICS, "100000"},
          {Dlg::IDC_UNCERTAINTY, "1e32"}},
         4819,
         "Fundamental must be a number"},
        {"good narrowband, bad broadband", true, true,
         Join(NARROW_100MHZ, Broad("31", "30", "0.5")), 810, nullptr},
        {"bad narrowband, good broadband", true, true,
         Join({{Dlg::IDC_UNCERTAINTY, "-1"}}, okBroad), 813, nullptr},
        {"not a number", true, true, Join({{Dlg::IDC_FUNDAMENTAL, "abc"}}, okBroad), 0,
         "Fundamental must be a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        // true because the dialog stayed open after the refusal.
        EXPECT_TRUE(Insert(c.narrowband, c.broadband, c.entries));
        // Nothing is inserted even when the other series was valid.
        EXPECT_EQ(List().size(), 0u);
        EXPECT_EQ(m_pListView->nCount(WM_INSERT_COL_SIGNALS), 0u);
        const auto shown = ui_test::Messages().GetShown();
        // A refusal shows exactly one message.
        ASSERT_EQ(shown.size(), 1u);
        if (c.message)
        {
            EXPECT_EQ(shown[0].request.nId, c.message);
            EXPECT_EQ(shown[0].request.sCaption, "Insert Signals");
        }
        if (c.text)
        {
            EXPECT_EQ(shown[0].request.sText, c.text);
        }
    }
}

// nBroadbandCount gives the number of grid points, or nullopt when the grid is refused. 0 to 99999
// in steps of 1 is 100000 points and is accepted. 0 to 100000 is 100001 points and is refused. A
// step of 1e-300 over 1 would give 1e300 points and is refused as well. A zero step counts 1 only
// when start equals stop.
TEST(InsertSignalsCount, CountsTheGridWithoutLosingTheStop)
{
    struct Case
    {
        double start, stop, step;
        std::optional<size_t> count;
    };
    const std::vector<Case> cases = {
        {30, 31, 0.1, 11},
        {30, 31, 0.4, 3},
        {30, 31, 0.5, 3},
        {5, 5, 0, 1},
        {5, 5, 1, 1},
        {0, 99999, 1, 100000},
        {0, 100000, 1, std::nullopt},
        {0, 1e9, 1, std::nullopt},
        {0, 1, 1e-300, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInsertSignalsDlg::nBroadbandCount(c.start, c.stop, c.step), c.count)
            << c.start << " " << c.stop << " " << c.step;
}
