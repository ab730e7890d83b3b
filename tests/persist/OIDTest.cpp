/*
 * Checks how an identifier packs a counter and a class id into one currency-typed raw value, and
 * that it survives the variant and currency forms, the text form and a round trip. The cases show
 * the packing: counter 5 and class 12 give the amount 5012, held as 50120000 because a currency
 * keeps four decimal places. A negative counter puts the class id on the negative side too, so
 * counter -1 with class 999 gives -1999.
 */
#include "persist/OID.h"

#include <gtest/gtest.h>

namespace
{
// One worked case: the raw 64-bit value, and the amount text that sGetOIDString gives and that
// also labels a failed raw-value check.
struct Layout
{
    std::int64_t counter;
    WORD classId;
    std::int64_t raw;
    const char* amount;
};

TEST(COID, LayoutOfCounterAndClassId)
{
    const Layout cases[] = {
        {5, 12, 50120000, "5012"},
        {0, 7, 70000, "7"},
        {-922337203683, 12, -9223372036830120000, "-922337203683012"},
        {-1, 999, -19990000, "-1999"},
        {922337203684, 0, 9223372036840000000, "922337203684000"},
    };
    for (const Layout& c : cases)
    {
        COID oid;
        oid.SetOID(c.counter, c.classId);
        EXPECT_EQ(oid.GetValue(), c.raw) << c.amount;
        EXPECT_EQ(oid.sGetOIDString(), c.amount);
        EXPECT_EQ(oid.wGetClassID(), c.classId);
        EXPECT_EQ(COID::nCounterOf(oid.GetValue()), c.counter);

        COleVariant variant;
        oid.GetOID(&variant);
        EXPECT_EQ(variant.GetType(), VT_CY);
        EXPECT_EQ(COID::wGetClassID(&variant), c.classId);
        COleCurrency currency;
        // Marked invalid first, so a valid status afterwards shows that GetOID set it.
        currency.SetStatus(COleCurrency::invalid);
        oid.GetOID(&currency);
        EXPECT_EQ(currency.GetStatus(), COleCurrency::valid);
        EXPECT_EQ(COID::wGetClassID(&currency), c.classId);

        COID back;
        back.SetOID(&variant);
        EXPECT_TRUE(back == oid);
    }
}

// Counters just past the extremes accepted in the layout cases (-922337203683 and 922337203684) do
// not wrap around; they leave the identifier empty.
TEST(COID, CounterThatDoesNotFitGivesEmpty)
{
    COID oid;
    oid.SetOID(-922337203686, 12);
    EXPECT_TRUE(oid.IsEmpty());
    oid.SetOID(922337203686, 0);
    EXPECT_TRUE(oid.IsEmpty());
}

TEST(COID, ValidityOrderAndVariantBytes)
{
    COleVariant none;
    // Only a currency variant with a nonzero value passes: an empty variant, a currency zero and
    // an integer with the same payload as a real identifier all fail.
    EXPECT_FALSE(COID::bCheckValidOIDValue(&none));
    COleVariant zero = COleVariant::Currency(0);
    EXPECT_FALSE(COID::bCheckValidOIDValue(&zero));
    COleVariant wrongType(static_cast<int>(50120000));
    EXPECT_FALSE(COID::bCheckValidOIDValue(&wrongType));
    COleVariant valid = COleVariant::Currency(-9223372036830120000);
    EXPECT_TRUE(COID::bCheckValidOIDValue(&valid));

    // SetOID from a variant takes its payload whatever its type.
    COID fromInt;
    fromInt.SetOID(&wrongType);
    EXPECT_EQ(fromInt.GetValue(), 50120000);

    COID a(-20), b(-10);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // Self-assignment must leave the value as it was.
    a = a;
    EXPECT_EQ(a.GetValue(), -20);
    EXPECT_TRUE(COID().IsEmpty());
    // The lowest raw value still has a class id (no overflow).
    EXPECT_EQ(COID::wClassIDOf(INT64_MIN), static_cast<WORD>(477));
}
} // namespace
