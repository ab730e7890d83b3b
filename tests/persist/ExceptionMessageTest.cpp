#include "persist/EMCException.h"
#include "persist/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST(ExceptionMessage, ACutMessageNeverEndsInPartOfACharacter)
{
    // "Grüße €" : ü and ß take two bytes, € three.
    const CString message("Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x82\xAC");
    struct Case
    {
        unsigned size; // of the buffer, the terminating zero included
        const char* expected;
    };
    for (const Case& c : {
             Case{1, ""},
             Case{3, "Gr"},
             Case{4, "Gr"}, // the cut falls inside ü
             Case{5, "Gr\xC3\xBC"},
             Case{6, "Gr\xC3\xBC"}, // inside ß
             Case{9, "Gr\xC3\xBC\xC3\x9F"
                     "e "},
             Case{10, "Gr\xC3\xBC\xC3\x9F"
                      "e "}, // inside €
             Case{11, "Gr\xC3\xBC\xC3\x9F"
                      "e "}, // inside €
             Case{12, "Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC"},
             Case{64, "Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC"},
         })
    {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_TRUE(CEMCException(message).GetErrorMessage(buffer, c.size)) << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_LT(std::strlen(buffer), c.size);
    }

    // The engine's messages are cut the same way.
    char buffer[9];
    EXPECT_TRUE(CDaoException(3022, "\xC3\xBC").GetErrorMessage(buffer, sizeof buffer)); // inside ü
    EXPECT_STREQ(buffer, "3022 - ");
}
} // namespace
