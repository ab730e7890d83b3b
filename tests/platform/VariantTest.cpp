/*
 * Tests COleVariant, which stores a value with an automation type tag, and the formatting of
 * COleCurrency. The constructors pick the tag from the argument's C++ type. The typed accessors
 * read the payload whatever the tag, and equality requires both the tag and the value to match.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(VariantTest, ConstructorsCarryTheirAutomationType)
{
    EXPECT_EQ(COleVariant().GetType(), VT_EMPTY);
    EXPECT_EQ(COleVariant::Null().GetType(), VT_NULL);
    EXPECT_EQ(COleVariant(short(-7)).iVal(), -7);
    EXPECT_EQ(COleVariant(short(-7)).GetType(), VT_I2);
    EXPECT_EQ(COleVariant(123456).lVal(), 123456);
    EXPECT_EQ(COleVariant(123456).GetType(), VT_I4);
    EXPECT_EQ(COleVariant(1.5f).GetType(), VT_R4);
    EXPECT_EQ(COleVariant(2.25).dblVal(), 2.25);
    // A true boolean is stored as -1, all bits set, and false as 0.
    EXPECT_EQ(COleVariant(true).boolVal(), -1);
    EXPECT_EQ(COleVariant(false).boolVal(), 0);
    EXPECT_EQ(COleVariant(true).GetType(), VT_BOOL);
    EXPECT_EQ(COleVariant(static_cast<unsigned char>(200)).bVal(), 200);
    EXPECT_EQ(COleVariant("abc").GetType(), VT_BSTR);
    EXPECT_EQ(COleVariant("abc").strVal(), "abc");
    EXPECT_EQ(COleVariant::Currency(-42).cyVal(), -42);
    EXPECT_EQ(COleVariant::Currency(-42).GetType(), VT_CY);
    EXPECT_EQ(COleVariant(COleDateTime(3.5)).date(), 3.5);
    COleVariant blob(std::vector<unsigned char>{1, 2, 3});
    EXPECT_EQ(blob.GetType(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(blob.arrayVal().size(), 3u);
}

TEST(VariantTest, PayloadIsReadWhateverTheType)
{
    // A 32-bit value read as 16 bits gives its low half, as the collection
    // readers rely on.
    COleVariant v(0x00012345);
    EXPECT_EQ(v.iVal(), 0x2345);
    EXPECT_EQ(COleVariant("text").cyVal(), 0);
}

TEST(VariantTest, EqualityComparesTypeAndValue)
{
    EXPECT_EQ(COleVariant(3), COleVariant(3));
    // The same number as VT_I4 and as VT_I2 compares unequal because the types differ.
    EXPECT_NE(COleVariant(3), COleVariant(short(3)));
    EXPECT_NE(COleVariant("a"), COleVariant("b"));
    EXPECT_EQ(COleVariant::Null(), COleVariant::Null());
}

TEST(CurrencyTest, FormatGivesPlainDigits)
{
    struct Case
    {
        // The raw value counts ten-thousandths: 15000 formats as 1.5 and -1 as -0.0001. Trailing
        // zeros and a zero fraction are dropped, and the smallest int64 keeps all four decimals.
        std::int64_t raw;
        const char* text;
    } cases[] = {
        {50120000, "5012"}, {-9223372036830120000LL, "-922337203683012"},
        {0, "0"},           {15000, "1.5"},
        {-1, "-0.0001"},    {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COleCurrency(c.raw).Format(), c.text) << c.raw;
}
