/*
 * Checks the shared string constants against their literal values: the empty, line-break, tab and
 * punctuation strings, and the vendor names and library file names given for VISA.
 */
#include "persist/Constants.h"

#include <gtest/gtest.h>

TEST(Constants, Values)
{
    EXPECT_EQ(EMPTY_STRING.GetLength(), 0);
    EXPECT_EQ(CR_STRING, "\r");
    EXPECT_EQ(CRLF_STRING.GetLength(), 2);
    EXPECT_EQ(CRLF_STRING, "\r\n");
    EXPECT_EQ(TAB_STRING, "\t");
    EXPECT_EQ(SEMICOLON_STRING, ";");
    EXPECT_EQ(COMMA_STRING, ",");
    EXPECT_EQ(SPACE_STRING, " ");
    EXPECT_EQ(VISA_VENDOR_ZR, "Talveron/ZR VISA");
    EXPECT_EQ(VISA_LIBRARY_ZR, "pnzrvisa32.dll");
    EXPECT_EQ(VISA_LIBRARY_NI, "nivisa32.dll");
    EXPECT_EQ(VISA_VENDOR_NI, "National Instruments VISA");
}
