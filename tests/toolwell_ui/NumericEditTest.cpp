/*
 * Checks CNumericEdit and CDateEdit through dialog data exchange. UpdateData with true reads the
 * boxes into variables through each DDX call; with false it writes the variables into the boxes.
 * CExchangeDialog holds the number box named 1243 and the date box named 1244, so DDX finds each
 * box by that id. The read and show helpers wrap this exchange, and read collects the ids of the
 * message boxes shown during that exchange alone. The tests cover integer, unsigned and double
 * parsing, display form, range messages, the locale, the read length limit, key filters, Enter
 * handling and dates.
 */
#include "toolwell/ui/NumericEdit.h"

#include "lexicon/Lexicon.h"
#include "platform/MessageTarget.h"
#include "testsupport/QtTestSupport.h"
#include "toolwell/ui/DateEdit.h"
#include "widgery/ui/DataExchange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLocale>

#include <functional>

namespace
{
// A dialog with a numeric box (1243) and a date box (1244) that exchanges
// through its own function, closes on OK only when the exchange succeeds, and
// records the messages its boxes send it.
class CExchangeDialog : public QDialog, public CMessageTarget
{
public:
    CExchangeDialog()
    {
        // The boxes are children of the dialog, so Qt deletes them along with it.
        m_pNumber = new CNumericEdit(this);
        m_pNumber->setObjectName("1243");
        m_pDate = new CDateEdit(this);
        m_pDate->setObjectName("1244");
        m_pDate->move(0, 30);
    }
    std::function<void(CDataExchange*)> exchange;
    std::vector<UINT> received;
    CNumericEdit* m_pNumber;
    CDateEdit* m_pDate;

    // The dialog closes only when UpdateData with its own exchange succeeds, so a rejected value
    // keeps it open.
    void accept() override
    {
        if (UpdateData(this, true, exchange))
            QDialog::accept();
    }

protected:
    // Records every message the boxes send, for EnterTellsTheOwnerFirst, and returns 0.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        received.push_back(message);
        return 0;
    }
};

// Sends one key press per character, with key code 0 and the character as text, so the box's key
// filter judges each character. No release events are sent.
void type(QWidget* target, const QString& text)
{
    for (QChar c : text)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

class NumericEditTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // Tests that change the default locale rely on this reset to the C locale, so later tests
    // format numbers with a dot.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Reads the text into a value of type T; the message ids shown.
    template <class T> std::vector<unsigned int> read(const QString& text, T& value)
    {
        m_dialog.m_pNumber->setText(text);
        // Counting the boxes shown beforehand lets read return only those raised by this exchange.
        const size_t before = ui_test::Messages().GetShown().size();
        UpdateData(&m_dialog, true,
                   [&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, value, "Start"); });
        std::vector<unsigned int> ids;
        const auto shown = ui_test::Messages().GetShown();
        for (size_t k = before; k < shown.size(); ++k)
            ids.push_back(shown[k].request.nId);
        return ids;
    }
    template <class T> QString show(T value)
    {
        UpdateData(&m_dialog, false,
                   [&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, value, "Start"); });
        return m_dialog.m_pNumber->text();
    }

    CExchangeDialog m_dialog;
};

using Ids = std::vector<unsigned int>;
// An empty list means no message was shown.
const Ids OK;
const Ids NOT_A_NUMBER{4819};
const Ids NOT_POSITIVE{4820};
} // namespace

// Blanks around the number are allowed, and only '-' is taken as a sign, so "+0" is rejected.
// Range is checked against the target type: 3000000000 fails for int and 40000 fails for short. On
// failure the variable keeps 99. Unsigned targets report every failure as NOT_POSITIVE, including
// "x" and "4294967296", and accept up to 4294967295.
TEST_F(NumericEditTest, IntegerReadings)
{
    struct Case
    {
        const char* text;
        Ids shown;
        long value;
    };
    const Case ints[] = {
        {"12", OK, 12},
        {"12a", NOT_A_NUMBER, 0},
        {"", NOT_A_NUMBER, 0},
        {"-", NOT_A_NUMBER, 0},
        {"0", OK, 0},
        {" \t-7 ", OK, -7},
        {"+0", NOT_A_NUMBER, 0},
        {"00", OK, 0},
        {"3000000000", NOT_A_NUMBER, 0},
        {"1 2", NOT_A_NUMBER, 0},
    };
    for (const Case& c : ints)
    {
        int value = 99;
        EXPECT_EQ(read(c.text, value), c.shown) << c.text;
        EXPECT_EQ(value, c.shown.empty() ? c.value : 99) << c.text;
    }
    short s = 0;
    EXPECT_EQ(read("40000", s), NOT_A_NUMBER);
    EXPECT_EQ(read("-32768", s), OK);
    EXPECT_EQ(s, -32768);
    long l = 0;
    EXPECT_EQ(read("-5", l), OK);
    EXPECT_EQ(l, -5);

    const Case unsigneds[] = {
        {"-1", NOT_POSITIVE, 0},         {"4294967295", OK, 4294967295L}, {"0", OK, 0},
        {"4294967296", NOT_POSITIVE, 0}, {"x", NOT_POSITIVE, 0},
    };
    for (const Case& c : unsigneds)
    {
        unsigned int value = 99;
        EXPECT_EQ(read(c.text, value), c.shown) << c.text;
        if (c.shown.empty())
        {
            EXPECT_EQ(value, static_cast<unsigned int>(c.value)) << c.text;
        }
    }
    unsigned long ul = 0;
    // "-0" is rejected for an unsigned target even though its value is zero.
    EXPECT_EQ(read("-0", ul), NOT_POSITIVE);
}

// Overflowing text such as "1e999", "nan" and group commas are rejected. Display uses five
// significant digits written in full: 2345.678 becomes "2345.7", 0.000012345678 becomes
// "0.000012346" and 12345678 becomes "12346000". Exponent form is used only when the full form
// would be too long.
TEST_F(NumericEditTest, DoubleReadingsAndDisplay)
{
    struct Case
    {
        const char* text;
        Ids shown;
        double value;
    };
    const Case cases[] = {
        {" 1e3 ", OK, 1000.0},    {"0.5", OK, 0.5},           {"-2.25", OK, -2.25},
        {".0", NOT_A_NUMBER, 0},  {"abc", NOT_A_NUMBER, 0},   {"1e999", NOT_A_NUMBER, 0},
        {"nan", NOT_A_NUMBER, 0}, {"1,000", NOT_A_NUMBER, 0}, {"0", OK, 0.0},
    };
    for (const Case& c : cases)
    {
        double value = 99;
        EXPECT_EQ(read(c.text, value), c.shown) << c.text;
        EXPECT_EQ(value, c.shown.empty() ? c.value : 99) << c.text;
    }
    EXPECT_EQ(show(2345.678), "2345.7");
    EXPECT_EQ(show(1000.0), "1000");
    EXPECT_EQ(show(0.000012345678), "0.000012346");
    EXPECT_EQ(show(12345678.0), "12346000") << "in full, not in exponent form";
    EXPECT_EQ(show(1e300), "1e+300") << "longer than a box reads back";
    EXPECT_EQ(show(-12), "-12");
    EXPECT_EQ(show(4000000000u), "4000000000");
}

// A range message writes its bounds as the box shows numbers, in full and
// rounded inwards so that each can be typed as written, the unit after; a
// box of a number of decimals shows at most that many.
TEST_F(NumericEditTest, RangesAreWrittenAsTheBoxShowsNumbers)
{
    struct Case
    {
        double low;
        double high;
        CNumericEdit::Form form;
        const char* typed;
        const char* message; // none: taken
    };
    // Range bounds are rounded toward the inside of the range. With three decimals, 306.9897 is
    // written as 306.989 and -93.0103 as -93.01. Without a form, five significant digits give
    // 306.98. Typing exactly 306.989 or -93.01 is accepted because both lie inside the true
    // bounds.
    const Case cases[] = {
        {0.0, 1e6, {3, "MHz"}, "-1", "Start must be from 0 to 1000000 MHz"},
        {0.001, 1e7, {}, "0", "Start must be from 0.001 to 10000000"},
        {-93.0103, 306.9897, {3, "dBuV"}, "400", "Start must be from -93.01 to 306.989 dBuV"},
        {-93.0103, 306.9897, {}, "400", "Start must be from -93.01 to 306.98"},
        {-93.0103, 306.9897, {3, "dBuV"}, "306.989", nullptr},
        {-93.0103, 306.9897, {3, "dBuV"}, "-93.01", nullptr},
    };
    for (const Case& c : cases)
    {
        ui_test::ResetMessages();
        m_dialog.m_pNumber->setText(c.typed);
        double value = 1.0;
        const bool taken =
            UpdateData(&m_dialog, true,
                       [&](CDataExchange* pDX)
                       { CNumericEdit::DDX(pDX, 1243, value, "Start", c.low, c.high, c.form); });
        EXPECT_EQ(taken, c.message == nullptr) << c.typed;
        EXPECT_EQ(ui_test::Messages().GetTexts(),
                  c.message ? std::vector<CString>{c.message} : std::vector<CString>{})
            << c.typed;
    }
    // With a form of three decimals, values are rounded to nearest, not inward: 2345.6789 becomes
    // "2345.679". Trailing zeros are dropped, so 30.0 becomes "30", and -0.0001 is shown as "0"
    // without a sign.
    const auto shown = [this](double value)
    {
        UpdateData(&m_dialog, false,
                   [&](CDataExchange* pDX) {
                       CNumericEdit::DDX(pDX, 1243, value, "Start", 0.0, 1e6, {3, "MHz"});
                   });
        return m_dialog.m_pNumber->text();
    };
    EXPECT_EQ(shown(123.456), "123.456");
    EXPECT_EQ(shown(30.0), "30");
    EXPECT_EQ(shown(2345.6789), "2345.679");
    EXPECT_EQ(shown(-0.0001), "0");
}

// "1" followed by 30 blanks and "x" is 32 characters, so the x lies past the 31 read and the text
// parses as 1. With 29 blanks the x is the 31st character and makes the text invalid. In the last
// case the 7 is the 31st character, so the junk after it is ignored.
TEST_F(NumericEditTest, OnlyTheFirst31CharactersAreRead)
{
    double d = 0;
    EXPECT_EQ(read("1" + QString(30, ' ') + "x", d), OK);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(read("1" + QString(29, ' ') + "x", d), NOT_A_NUMBER);
    int i = 0;
    EXPECT_EQ(read(QString(30, ' ') + "7" + "junk", i), OK);
    EXPECT_EQ(i, 7);
}

// In a German locale the decimal separator is a comma, both when showing and when reading, and no
// group separators are written.
TEST_F(NumericEditTest, NumbersFollowTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(show(2345.678), "2345,7");
    double d = 0;
    EXPECT_EQ(read("1,5", d), OK);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(show(12345), "12345") << "no group separators";
}

// The date box has focus when the bad number is submitted. The rejection shows one exclamation
// box, keeps the dialog open with result 0, moves focus to the number box and selects its text. A
// valid value then lets accept close the dialog and store the number.
TEST_F(NumericEditTest, ABadValueKeepsTheDialogOpenOnTheSelectedField)
{
    unsigned int start = 0;
    m_dialog.exchange = [&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, start, "Start"); };
    m_dialog.show();
    QApplication::setActiveWindow(&m_dialog);
    m_dialog.m_pDate->setFocus();
    m_dialog.m_pNumber->setText("-1");
    m_dialog.accept();
    QApplication::processEvents();

    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), 0);
    const auto shown = ui_test::Messages().GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.sText, "Start must be a positive number");
    EXPECT_EQ(shown[0].request.sCaption, "Validation Message");
    EXPECT_EQ(shown[0].request.nType, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(m_dialog.m_pNumber->hasFocus());
    EXPECT_EQ(m_dialog.m_pNumber->selectedText(), "-1");

    m_dialog.m_pNumber->setText("15");
    m_dialog.accept();
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(start, 15u);
}

// int boxes keep digits and signs but drop letters, 'e' and '.'. Unsigned boxes keep digits only.
// Double boxes keep digits, signs, 'e', 'E', '.' and ','. A box never loaded through DDX has both
// the float and sign filters on.
TEST_F(NumericEditTest, KeyFiltersFollowTheValueType)
{
    struct Case
    {
        std::function<void(CDataExchange*)> load;
        const char* typed;
        const char* kept;
    };
    int i = 0;
    unsigned int u = 0;
    double d = 0;
    const Case cases[] = {
        {[&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, i, "i"); }, "1a-e.5+", "1-5+"},
        {[&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, u, "u"); }, "1a-e.5+", "15"},
        {[&](CDataExchange* pDX) { CNumericEdit::DDX(pDX, 1243, d, "d"); }, "1a-e.5+,E",
         "1-e.5+,E"},
    };
    for (const Case& c : cases)
    {
        // The write-direction exchange sets the filter for the variable's type, so each case gets
        // its filter before typing.
        UpdateData(&m_dialog, false, c.load);
        m_dialog.m_pNumber->clear();
        type(m_dialog.m_pNumber, c.typed);
        EXPECT_EQ(m_dialog.m_pNumber->text(), c.kept) << c.typed;
    }
    CNumericEdit fresh;
    EXPECT_TRUE(fresh.GetFloatFilter());
    EXPECT_TRUE(fresh.GetSignFilter());
}

TEST_F(NumericEditTest, EnterTellsTheOwnerFirst)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(m_dialog.m_pNumber, &enter);
    // The dialog receives exactly one message, 0x8000 plus the box id 1243.
    EXPECT_EQ(m_dialog.received, (std::vector<UINT>{0x8000 + 1243}));
}

TEST_F(NumericEditTest, DatesShowAndReadInTheUsersFormat)
{
    // In a US locale, a time of day is shown with seconds and AM/PM. Midnight shows the date
    // alone, and a time on 1899-12-30 shows the time alone. Each shown text reads back to the same
    // value.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        COleDateTime value;
        const char* shown;
    };
    const Case cases[] = {
        {COleDateTime(2024, 3, 5, 14, 30, 15), "3/5/2024 2:30:15 PM"},
        {COleDateTime(2024, 3, 5, 0, 0, 0), "3/5/2024"},
        {COleDateTime(1899, 12, 30, 6, 0, 0), "6:00:00 AM"},
    };
    for (const Case& c : cases)
    {
        COleDateTime value = c.value;
        UpdateData(&m_dialog, false,
                   [&](CDataExchange* pDX) { CDateEdit::DDX(pDX, 1244, value, "Date"); });
        EXPECT_EQ(m_dialog.m_pDate->text(), c.shown);
        COleDateTime back;
        EXPECT_TRUE(UpdateData(
            &m_dialog, true, [&](CDataExchange* pDX) { CDateEdit::DDX(pDX, 1244, back, "Date"); }));
        EXPECT_EQ(back, c.value) << c.shown;
    }
    // The user's own short form with a two-digit year is read too.
    m_dialog.m_pDate->setText("3/5/24");
    COleDateTime typed;
    EXPECT_TRUE(UpdateData(&m_dialog, true,
                           [&](CDataExchange* pDX) { CDateEdit::DDX(pDX, 1244, typed, "Date"); }));
    EXPECT_EQ(typed.GetDay(), 5);

    // Unreadable text shows message 4828 naming the field and leaves the variable at its old
    // value.
    m_dialog.m_pDate->setText("not a date");
    COleDateTime kept(2000, 1, 1, 0, 0, 0);
    EXPECT_FALSE(UpdateData(&m_dialog, true,
                            [&](CDataExchange* pDX)
                            { CDateEdit::DDX(pDX, 1244, kept, "Calibration Date"); }));
    const auto shown = ui_test::Messages().GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.nId, 4828u);
    EXPECT_EQ(shown[0].request.sText, "Calibration Date must be a valid Date/Time.");
    EXPECT_EQ(kept.GetYear(), 2000);
}
