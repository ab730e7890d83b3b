#pragma once
// A command process with the bus library configured in a profile folder of
// its own, a loopback instrument mapped as "GPIB0::18::INSTR" when asked, and
// recorded message boxes. Start runs on the test's own thread, as on a
// sequence worker.

#include "LoopbackInstrument.h"

#include "lexicon/Lexicon.h"
#include "platform/ProfileStore.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/bidder/VisaLibrary.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <string>

class BusCommandFixture : public ::testing::Test
{
public:
    enum LIBRARY
    {
        NOT_CONFIGURED,
        BUS_LIBRARY,  // the bus library as built
        INCOMPLETE,   // a library that lacks one function
        RELATIVE_PATH // the bus library's file name alone
    };

protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Configures the path of a stored library name.
    static void Configure(const char* storedName, LIBRARY library)
    {
        const char* paths[] = {"", BUS_LIBRARY_PATH, INCOMPLETE_BUS_LIBRARY_PATH,
                               BUS_LIBRARY_FILE_NAME};
        CProfileStore profile(profile_keys::APPLICATION);
        ASSERT_TRUE(
            profile.WriteProfileString(CVisaLibrary::PROFILE_SECTION, storedName, paths[library]));
    }

    // Maps a GPIB resource to a "host:port" endpoint.
    static void Map(const char* resource, const std::string& endpoint)
    {
        CProfileStore profile(VISA_PROFILE_KEY);
        ASSERT_TRUE(profile.WriteProfileString(VISA_GPIB_SECTION, resource, endpoint.c_str()));
    }

    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    CLoopbackInstrument m_instrument;
};
