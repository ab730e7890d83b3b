/*
 * Checks the point type that pairs a frequency with an amplitude, and the type that holds a start
 * and stop frequency. It covers their no-value marks, class ids and property tables, comparison
 * operators, assignment and dirty tracking. It ends by saving one of each to the fixture's
 * database and reading both back.
 */
#include "CollectionsFixture.h"

#include "persist/ClassRegistry.h"
#include "support/FreqAmp.h"
#include "support/FreqRange.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

TEST(FreqAmpTest, MarksOrderAndEquality)
{
    const CFreqAmp none;
    EXPECT_EQ(none.dGetFreq(), -9999999.9999999);
    // The amplitude mark is checked by its exact bit pattern, so a mark that differs only in its
    // lowest bits still fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(none.fGetAmp()), 0xF2FC6ED7u);
    EXPECT_EQ(none.wGetClassID(), 15);
    ASSERT_EQ(none.iGetNumProps(), 2);
    EXPECT_STREQ(none.sGetPropName(0), "Freq");
    EXPECT_EQ(none.iGetPropType(0), PROP_DOUBLE);
    EXPECT_STREQ(none.sGetPropName(1), "Amp");
    EXPECT_EQ(none.iGetPropType(1), PROP_FLOAT);

    // Made by class name: the marks, not zero.
    std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject("CFreqAmp"));
    auto* point = dynamic_cast<CFreqAmp*>(made.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->dGetFreq(), -9999999.9999999);
    EXPECT_EQ(point->fGetAmp(), -9.9999e30f);

    // Ordering looks only at the frequency: a and b share 1e6, so neither is less nor greater.
    // Equality also compares the amplitude, 3 against 4, so a and b are unequal.
    const CFreqAmp a(1e6, 3.0f);
    const CFreqAmp b(1e6, 4.0f);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == CFreqAmp(1e6, 3.0f));
    EXPECT_TRUE(CFreqAmp(1e5, 9.0f) < a);

    CFreqAmp c(2e6, 1.0f);
    c.SetDirty(false, false);
    c = b;
    EXPECT_EQ(c.dGetFreq(), 1e6);
    EXPECT_EQ(c.fGetAmp(), 4.0f);

    // A copy takes both values but not the object id, and it starts dirty.
    const CFreqAmp copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_TRUE(copy.GetOID().IsEmpty());
    EXPECT_TRUE(copy.IsDirty(false));

    // Setting a member to the value it already holds leaves the point clean. Only a real change,
    // amplitude 1 to 2, marks it dirty.
    CFreqAmp d(5.0, 1.0f);
    d.SetDirty(false, false);
    d.SetFreq(5.0);
    d.SetAmp(1.0f);
    EXPECT_FALSE(d.IsDirty(false));
    d.SetAmp(2.0f);
    EXPECT_TRUE(d.IsDirty(false));
}

TEST(FreqRangeTest, TwoOrderingsAndEquality)
{
    struct Case
    {
        double a1, a2, b1, b2;
        bool plainLess, plainGreater, constLess, constGreater;
    };
    // The plain operators hold only for ranges with a gap between them: 1-4 is below 5-9, and 6-9
    // is above 1-5. The const ones also hold for touching ranges (1-5 < 5-9) and for an overlap
    // with both ends higher (2-6 > 1-5). A containing range is neither less nor greater under
    // both.
    const Case cases[] = {
        {1, 5, 5, 9, false, false, true, false},  // touching
        {1, 4, 5, 9, true, false, true, false},   // entirely below
        {1, 9, 2, 3, false, false, false, false}, // containing
        {6, 9, 1, 5, false, true, false, true},   // entirely above
        {2, 6, 1, 5, false, false, false, true},  // overlapping, both ends higher
    };
    for (const Case& c : cases)
    {
        CFreqRange a(c.a1, c.a2);
        CFreqRange b(c.b1, c.b2);
        // Comparing through const references selects the const overloads of < and >, which the
        // table expects to answer differently from the plain ones.
        const CFreqRange& ca = a;
        const CFreqRange& cb = b;
        EXPECT_EQ(a < b, c.plainLess) << c.a1 << "-" << c.a2 << " " << c.b1 << "-" << c.b2;
        EXPECT_EQ(a > b, c.plainGreater) << c.a1 << "-" << c.a2 << " " << c.b1 << "-" << c.b2;
        EXPECT_EQ(ca < cb, c.constLess) << c.a1 << "-" << c.a2 << " " << c.b1 << "-" << c.b2;
        EXPECT_EQ(ca > cb, c.constGreater) << c.a1 << "-" << c.a2 << " " << c.b1 << "-" << c.b2;
    }

    const CFreqRange none;
    EXPECT_EQ(none.dGetStartFreq(), -9999999.9999999);
    EXPECT_EQ(none.dGetStopFreq(), -9999999.9999999);
    EXPECT_TRUE(none == CFreqRange());
    EXPECT_TRUE(CFreqRange(1, 2) != CFreqRange(1, 3));
    EXPECT_EQ(none.wGetClassID(), 58);
    ASSERT_EQ(none.iGetNumProps(), 2);
    EXPECT_STREQ(none.sGetPropName(0), "Start Freq");
    EXPECT_STREQ(none.sGetPropName(1), "Stop Freq");

    CFreqRange r(1, 2);
    r = CFreqRange(3, 4);
    EXPECT_EQ(r.dGetStartFreq(), 3);
    EXPECT_EQ(r.dGetStopFreq(), 4);
}

class FreqPersistTest : public CollectionsFixture
{
};

// Each object is saved as new, gets its own id and is read back by that id. The file then maps
// class ids 15 and 58 to the class names.
TEST_F(FreqPersistTest, SavedAndReadBack)
{
    CFreqAmp point(150e3, -12.5f);
    point.Save(&m_db, true, false);
    CFreqRange range(9e3, 30e6);
    range.Save(&m_db, true, false);

    CFreqAmp readPoint;
    Load(readPoint, point.GetOID());
    EXPECT_TRUE(readPoint == point);
    CFreqRange readRange;
    Load(readRange, range.GetOID());
    EXPECT_TRUE(readRange == range);
    EXPECT_EQ(m_db.sGetClassName(15), "CFreqAmp");
    EXPECT_EQ(m_db.sGetClassName(58), "CFreqRange");
}
