/*
 * Checks the braced text form of GUID. ToString writes upper-case hex in 8-4-4-4-12 groups, and
 * bFromString reads it back to an equal value. The null GUID prints as all zeros and is the only
 * null one. Any malformed text is refused and leaves the output argument as it was.
 */
#include "korbelhost/Guid.h"
#include "korbelhost/SimulatorDriver.h"

#include <gtest/gtest.h>

TEST(GuidTest, TextFormRoundTrips)
{
    const GUID id = simulator_driver::CLSID;
    EXPECT_EQ(id.ToString(), "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F17}");
    GUID back;
    ASSERT_TRUE(GUID::bFromString(id.ToString(), back));
    EXPECT_EQ(back, id);
    // Lower-case digits and spaces around the braces are accepted and give the same value.
    ASSERT_TRUE(GUID::bFromString(" {6f1d2a3c-7b4e-4c59-9a21-3e5b8d0c4f17} ", back));
    EXPECT_EQ(back, id);
    EXPECT_EQ(GUID().ToString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(GUID().bIsNull());
    EXPECT_FALSE(id.bIsNull());
}

TEST(GuidTest, OtherTextIsRefusedAndLeavesTheValue)
{
    const char* texts[] = {
        "",
        "6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F17",    // no braces
        "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F1}",   // a digit short
        "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F177}", // a digit over
        "{6F1D2A3C+7B4E-4C59-9A21-3E5B8D0C4F17}",  // wrong separator
        "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F1G}",  // no hex digit
        "{6F1D2A3C-7B4E-4C59-9A213-E5B8D0C4F17}",  // separator in the wrong place
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Starting from a non-null value shows that a refused text neither zeroes nor partly fills
        // the output.
        GUID value = simulator_driver::CLSID;
        EXPECT_FALSE(GUID::bFromString(text, value));
        EXPECT_EQ(value, simulator_driver::CLSID);
    }
}
