// How a handler of the main window tells what leaves it: a receiver's
// failure (its status, CUserException) was told where it arose and ends the
// handler without a word; a framework exception is told as the frame tells
// it, 4825 with its text; any other failure with 4826 and its reason. Each
// once, and nothing leaves the handler.

#include "mainapp/ReportedHandler.h"

#include "lexicon/Lexicon.h"
#include "persist/Exception.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

TEST(ReportedHandlerTest, EachFailureLeavingAHandlerIsToldOnceAsItsKindSays)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    struct Case
    {
        const char* what;
        std::function<void()> fail;
        unsigned int told;  // 0: nothing
        const char* text;   // how the box begins
        const char* reason; // what it names
    };
    const Case cases[] = {
        {"a receiver's status", [] { throw 1; }, 0, "", ""},
        {"a failure told where it arose", [] { throw CUserException(); }, 0, "", ""},
        {"a framework exception",
         [] { throw CDaoException(3043, "The file being built for the save cannot be read."); },
         4825, "Error:", "3043 - The file being built for the save cannot be read."},
        {"another failure",
         [] { throw std::logic_error("Rx: a receiver call made outside a hold"); }, 4826,
         "An error occurred.", "Rx: a receiver call made outside a hold"},
        {"a failure without a reason", [] { throw 'x'; }, 4826, "An error occurred.", ""},
        {"none", [] {}, 0, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRecordingUserMessages messages;
        bool ran = false;
        EXPECT_NO_THROW(reported_handler::Run(nullptr,
                                              [&]
                                              {
                                                  ran = true;
                                                  c.fail();
                                              }));
        EXPECT_TRUE(ran);
        const std::vector<CRecordingUserMessages::Shown> shown = messages.GetShown();
        if (c.told == 0)
        {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.nId, c.told);
        const std::string text = shown[0].request.sText.str();
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}
