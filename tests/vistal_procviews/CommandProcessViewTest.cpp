// The command step's view: the defaults of a new view, the lists a stored
// bus type shows, the lists following a new bus type, what is stored (the
// delay in whole seconds, a refused delay) and the reports of unknown types.

#include "vistal/ui/setup/CommandProcessView.h"

#include "lexicon/Lexicon.h"
#include "processes/bidder/CommandProcess.h"
#include "testsupport/QtTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using View = CCommandProcessView;

// Collects the text of each item in list order, so a whole list can be checked with one vector
// comparison. A box with no items gives an empty vector.
std::vector<std::string> Entries(const QComboBox& box)
{
    std::vector<std::string> entries;
    for (int n = 0; n < box.count(); ++n)
        entries.push_back(box.itemText(n).toStdString());
    return entries;
}

// Builds the strings "0" up to count-1. For example, Numbers(30) gives "0" to "29", the id list a
// GPIB or ZRIB step is expected to show.
std::vector<std::string> Numbers(int count)
{
    std::vector<std::string> numbers;
    for (int n = 0; n < count; ++n)
        numbers.push_back(std::to_string(n));
    return numbers;
}
} // namespace

class CommandProcessViewTest : public ::testing::Test
{
protected:
    // The language is set once for the whole suite, so every list entry and message text compared
    // below is the English one.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Finds the combo box with that control id inside the view. A missing one is recorded as a
    // failure that names the id.
    QComboBox& Combo(int id) const
    {
        auto* box = ui_test::pFindControl<QComboBox>(&m_view, id);
        EXPECT_NE(box, nullptr) << id;
        return *box;
    }
    QLineEdit& Edit(int id) const
    {
        auto* edit = ui_test::pFindControl<QLineEdit>(&m_view, id);
        EXPECT_NE(edit, nullptr) << id;
        return *edit;
    }
    // The text of the current item of that combo box. It is empty when no item is current, as with
    // the address of a serial step.
    std::string Shown(int id) const { return Combo(id).currentText().toStdString(); }

    // Gives the fixture's step the command "*RST", terminator "LF" and a delay of 3 around the
    // given bus fields, then displays it. The tests below rely on these values being the ones a
    // refused or untouched update leaves in the step.
    void Show(const char* busType, const char* busId, int address)
    {
        m_step.SetCmd("*RST");
        m_step.SetBusType(busType);
        m_step.SetBusId(busId);
        m_step.SetBusAddress(address);
        m_step.SetTerminator("LF");
        m_step.SetDelayTime(3);
        m_view.DisplayObject(&m_step, nullptr);
    }

    // The user picks the entry of that text in the bus-type list.
    void ChooseBusType(const char* text)
    {
        QComboBox& types = Combo(View::IDC_BUS_TYPE);
        const int index = types.findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // Emitting it by hand makes the view react as it would to a real pick.
        types.setCurrentIndex(index);
        Q_EMIT types.activated(index);
    }

    CCommandProcess m_step;
    // The view is mutable so that the const lookup helpers can hand out controls that may be
    // changed.
    mutable View m_view;
};

// No step has been displayed yet, so these are the values the view holds as constructed.
TEST_F(CommandProcessViewTest, ANewViewShowsZribBusZeroAddress18NoDelayAndCr)
{
    EXPECT_EQ(Shown(View::IDC_BUS_TYPE), "ZRIB");
    EXPECT_EQ(Entries(Combo(View::IDC_BUS_TYPE)), (std::vector<std::string>{"ZRIB", "GPIB"}));
    EXPECT_EQ(Shown(View::IDC_BUS_ID), "0");
    EXPECT_EQ(Shown(View::IDC_BUS_ADDRESS), "18");
    EXPECT_EQ(Edit(View::IDC_DELAY).text().toStdString(), "0");
    EXPECT_EQ(Shown(View::IDC_TERMINATOR), "CR");
    EXPECT_EQ(Entries(Combo(View::IDC_TERMINATOR)), (std::vector<std::string>{"CR", "LF", "CRLF"}));
    // The members hold what the controls show.
    EXPECT_EQ(m_view.sGetBusType().str(), "ZRIB");
    EXPECT_EQ(m_view.sGetBusId().str(), "0");
    EXPECT_EQ(m_view.sGetBusAddress().str(), "18");
    EXPECT_EQ(m_view.dGetDelay(), 0.0);
    EXPECT_EQ(m_view.sGetTerminator().str(), "CR");
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
}

TEST_F(CommandProcessViewTest, AStoredBusTypeChoosesTheIdAndAddressLists)
{
    const std::vector<std::string> ports = {"COM1", "COM2", "COM3", "COM4",
                                            "COM5", "COM6", "COM7", "COM8"};
    const struct
    {
        const char* busType;
        const char* busId;
        int address;
        const char* shownType;
        std::vector<std::string> ids;
        const char* shownId;
        bool addressEnabled;
        size_t addresses;
        const char* shownAddress;
    } cases[] = {
        {"GPIB", "5", 12, "GPIB", Numbers(30), "5", true, 30, "12"},
        // An id the list lacks selects the first entry.
        {"ZRIB", "31", 40, "ZRIB", Numbers(30), "0", true, 30, "0"},
        // Not offered in the type list: "ZRIB" shows, the ports are listed
        // and there is no address.
        {"Serial", "COM3", 18, "ZRIB", ports, "COM3", false, 0, ""},
        // Another letter case is no known type: the type list shows the
        // entry it begins like, the id and address lists of the step shown
        // before stay (and keep their selection where the text is missing).
        {"gpib", "7", 9, "GPIB", ports, "COM3", false, 0, ""},
    };
    // The rows run in order on the one view. The last row's expected port list and "COM3"
    // therefore hold only because the Serial row came just before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.busType);
        Show(c.busType, c.busId, c.address);
        EXPECT_EQ(Shown(View::IDC_BUS_TYPE), c.shownType);
        EXPECT_EQ(Entries(Combo(View::IDC_BUS_ID)), c.ids);
        EXPECT_EQ(Shown(View::IDC_BUS_ID), c.shownId);
        EXPECT_EQ(Combo(View::IDC_BUS_ADDRESS).isEnabled(), c.addressEnabled);
        EXPECT_EQ(static_cast<size_t>(Combo(View::IDC_BUS_ADDRESS).count()), c.addresses);
        EXPECT_EQ(Shown(View::IDC_BUS_ADDRESS), c.shownAddress);
        // The terminator and command always come from Show, whatever the bus type.
        EXPECT_EQ(Shown(View::IDC_TERMINATOR), "LF");
        EXPECT_EQ(Edit(View::IDC_COMMAND).text().toStdString(), "*RST");
    }
}

TEST_F(CommandProcessViewTest, ASerialStepIsWrittenBackAsZribWithItsPort)
{
    Show("Serial", "COM3", 18);
    // The address list is empty and disabled for this step, and the address stored from it is 0.
    ASSERT_TRUE(m_view.bUpdateObject());
    EXPECT_EQ(m_step.sGetBusType().str(), "ZRIB");
    EXPECT_EQ(m_step.sGetBusId().str(), "COM3");
    EXPECT_EQ(m_step.nGetBusAddress(), 0);
}

TEST_F(CommandProcessViewTest, ANewBusTypeReselectsTheIdAndAddressLastShown)
{
    Show("ZRIB", "5", 12);
    // Picked but not written back: not kept.
    Combo(View::IDC_BUS_ID).setCurrentIndex(7);
    Combo(View::IDC_BUS_ADDRESS).setCurrentIndex(3);
    ChooseBusType("GPIB");
    EXPECT_EQ(Shown(View::IDC_BUS_TYPE), "GPIB");
    EXPECT_EQ(Combo(View::IDC_BUS_ID).count(), View::BUS_NUMBERS);
    // The id and address go back to 5 and 12, the ones of the displayed step, not to the eighth
    // and fourth entries picked just before.
    EXPECT_EQ(Shown(View::IDC_BUS_ID), "5");
    EXPECT_EQ(Shown(View::IDC_BUS_ADDRESS), "12");

    // Every field reaches the step, including those Show set and the test never touched.
    ASSERT_TRUE(m_view.bUpdateObject());
    EXPECT_EQ(m_step.sGetCmd().str(), "*RST");
    EXPECT_EQ(m_step.sGetBusType().str(), "GPIB");
    EXPECT_EQ(m_step.sGetBusId().str(), "5");
    EXPECT_EQ(m_step.nGetBusAddress(), 12);
    EXPECT_EQ(m_step.sGetTerminator().str(), "LF");
    EXPECT_EQ(m_step.lGetDelayTime(), 3);
}

TEST_F(CommandProcessViewTest, TheDelayIsStoredInWholeSecondsTowardZeroAndANonNumberIsRefused)
{
    const struct
    {
        const char* typed;
        bool accepted;
        long stored;
    } cases[] = {
        {"2.9", true, 2},
        {"-2.9", true, -2},
        {"0", true, 0},
        // Beyond the seconds a step holds: the nearest end, not an overflow.
        {"1e300", true, std::numeric_limits<long>::max()},
        {"x", false, 3},
    };
    // Each row displays a fresh GPIB step with a delay of 3. A refused row must therefore leave 3
    // and "*RST": nothing is written, not even the command typed along with the delay.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Recorded messages are cleared so that each row counts only its own boxes.
        ui_test::ResetMessages();
        Show("GPIB", "1", 4);
        Edit(View::IDC_COMMAND).setText("MEAS?");
        Edit(View::IDC_DELAY).setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(m_view.bUpdateObject(), c.accepted);
        EXPECT_EQ(m_step.lGetDelayTime(), c.stored);
        EXPECT_EQ(m_step.sGetCmd().str(), c.accepted ? "MEAS?" : "*RST");
        const auto shown = ui_test::Messages().GetShown();
        ASSERT_EQ(shown.size(), c.accepted ? 0u : 1u);
        if (!c.accepted)
        {
            EXPECT_EQ(shown[0].request.sText.str(), "Delay Time must be a number");
            EXPECT_EQ(shown[0].request.sCaption.str(), "Validation Message");
        }
    }
}

TEST_F(CommandProcessViewTest, AnUnknownBusTypeOrTerminatorIsReportedAndTheFirstEntryChosen)
{
    Show("GPIB", "1", 4);
    // Both setup methods are called directly with values outside their enums, 7 and 5. Each
    // reports once, in call order, giving ids 884 then 888, and each list falls back to its first
    // entry.
    m_view.SetupBusInfo(static_cast<BUS_TYPE>(7), "1", "4");
    m_view.SetupCommandTerminator(static_cast<COMMAND_TERMINATOR_TYPE>(5));
    EXPECT_EQ(ui_test::Messages().GetIds(), (std::vector<unsigned int>{884, 888}));
    const auto shown = ui_test::Messages().GetShown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown)
        EXPECT_EQ(box.request.sCaption.str(), "Command");
    // MB_ICONMASK keeps only the icon bits of the box type. The bus report uses the stop icon and
    // the terminator report the exclamation icon.
    EXPECT_EQ(shown[0].request.nType & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(shown[1].request.nType & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Shown(View::IDC_BUS_TYPE), "ZRIB");
    EXPECT_EQ(Shown(View::IDC_TERMINATOR), "CR");
}
