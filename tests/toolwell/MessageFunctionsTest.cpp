/*
 * Checks how the message functions build and route user messages. Error boxes take their text from
 * resource ids with placeholders, optionally add an exception's text, and end with the message
 * number and time. Warnings, prompts, the error dialog and debug messages are covered too, along
 * with status messages and prompts posted from a worker thread to the main window. The fixture
 * installs a resource loader with four texts and removes it in TearDown. m_messages records each
 * box request for the tests to read back, and m_app supplies the main window pointer and the debug
 * flag.
 */
#include "toolwell/MessageFunctions.h"

#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/RecordingUserMessages.h"
#include "toolwell/UserMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <stdexcept>
#include <thread>

namespace
{
class MessageFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resource_strings::SetLoader(
            [](unsigned int id) -> std::optional<CString>
            {
                // Any other id gives nullopt. The case with the largest unsigned id relies on
                // this, and its box gets an empty first line.
                static const std::map<unsigned int, CString> texts = {
                    {100, "Cannot open %1."},
                    {101, "No placeholders"},
                    {102, "%1 and %2 and %3"},
                    {374, "Prompt"},
                };
                auto it = texts.find(id);
                if (it == texts.end())
                    return std::nullopt;
                return it->second;
            });
    }
    void TearDown() override { resource_strings::SetLoader({}); }

    // Splits an error box text at its last line, the time, and checks that line.
    static CString sWithoutTime(const CString& text)
    {
        // With no line break, lastBreak is -1, so the expectation fails and the whole text is
        // checked as the time.
        int lastBreak = text.ReverseFind('\n');
        EXPECT_GE(lastBreak, 0);
        std::string time = text.Mid(lastBreak + 1).str();
        // regex_match must match the entire line, so the trailing space after the seconds is
        // required.
        EXPECT_TRUE(std::regex_match(
            time, std::regex("[A-Z][a-z]{2} [0-9]{2}, [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} ")))
            << time;
        // The kept part ends with the newline before the time, which is why every expected text
        // ends in "\n".
        return text.Left(lastBreak + 1);
    }

    CRecordingUserMessages m_messages;
    CFakeApplication m_app;
};
} // namespace

// Placeholders %1 to %3 are replaced by p1 to p3 in order. A null parameter leaves its placeholder
// in place. A "%2" brought in by p1 is replaced afterwards by p2, which turns "%1 and %2" into
// "two and two".
TEST_F(MessageFunctions, ErrorBoxTextEndsWithTheMessageNumberAndTheTime)
{
    struct Case
    {
        unsigned int id;
        const char* p1;
        const char* p2;
        const char* p3;
        const char* expected; // without the time
    } cases[] = {
        {100, "trace.tdb", nullptr, nullptr, "Cannot open trace.tdb.\nMessage Number: 100\n"},
        {101, "x", "y", "z", "No placeholders\nMessage Number: 101\n"},
        {102, nullptr, "B", "C", "%1 and B and C\nMessage Number: 102\n"},
        // A placeholder brought in by an earlier text is replaced too.
        {102, "%2", "two", nullptr, "two and two and %3\nMessage Number: 102\n"},
        {4294967295u, "x", nullptr, nullptr, "\nMessage Number: 4294967295\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorMessage(c.id, nullptr, 0, c.p1, c.p2, c.p3), IDOK);
    auto shown = m_messages.GetShown();
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(sWithoutTime(shown[i].request.sText), cases[i].expected);
        EXPECT_EQ(shown[i].request.sCaption, "Z3107K");
        EXPECT_EQ(shown[i].request.nType, MB_OK | MB_ICONSTOP);
        EXPECT_EQ(shown[i].request.nId, cases[i].id);
    }
}

// A non-empty what() text goes on its own line between the message and the message number. An
// empty what(), a null exception and ErrorMessageAbort all give the box without that line.
TEST_F(MessageFunctions, ExceptionMessageAddsTheExceptionsOwnTextWhenItHasOne)
{
    std::runtime_error withText("disk full");
    std::runtime_error withoutText("");
    // A reason that names a file as deep as the system allows is shown
    // whole, to its last word.
    std::string deep = "/tmp";
    // The loop grows the path until it passes 4000 characters, so the whole reason is well over
    // that length.
    while (deep.size() < 4000)
        deep += "/folder " + std::to_string(deep.size());
    const std::string longReason =
        "3051 - Operation not permitted: the file " + deep + "/Lab.tdb cannot be written.";
    std::runtime_error tooLong(longReason);
    ExceptionMessage(100, &withText, nullptr, "a");
    ExceptionMessage(100, &withoutText, nullptr, "a");
    ExceptionMessage(100, nullptr, nullptr, "a");
    ExceptionMessage(100, &tooLong, nullptr, "a");
    ErrorMessageAbort(100, nullptr, 0, "a");
    auto texts = m_messages.GetTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(sWithoutTime(texts[0]), "Cannot open a.\ndisk full\nMessage Number: 100\n");
    for (size_t i : {1, 2, 4})
        EXPECT_EQ(sWithoutTime(texts[i]), "Cannot open a.\nMessage Number: 100\n");
    EXPECT_EQ(sWithoutTime(texts[3]), "Cannot open a.\n" + longReason + "\nMessage Number: 100\n");
}

// A warning takes its text from the resource id with placeholders and is system modal with the
// exclamation icon. A prompt shows its text as given, is captioned "Prompt" and is task modal.
// Error dialogs read "Error: " followed by the number and the reason. The first ask returns false,
// as answered; the second returns true.
TEST_F(MessageFunctions, WarningsPromptsAndTheErrorDialog)
{
    m_messages.AnswerErrorDialog(false);
    WarningMessage(102, nullptr, "1", "2", "3");
    PromptMessage("Connect the antenna.", nullptr, true);
    EXPECT_FALSE(bAskErrorResponse(nullptr, 3260, "locked"));
    EXPECT_TRUE(bAskErrorResponse(nullptr, 5, "again"));

    auto shown = m_messages.GetShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].request.sText, "1 and 2 and 3");
    EXPECT_EQ(shown[0].request.nType, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    EXPECT_EQ(shown[0].request.sCaption, "Z3107K");
    EXPECT_EQ(shown[1].request.sText, "Connect the antenna.");
    EXPECT_EQ(shown[1].request.sCaption, "Prompt");
    EXPECT_EQ(shown[1].request.nType, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    EXPECT_TRUE(shown[2].bErrorDialog);
    EXPECT_EQ(shown[2].request.sText, "Error: 3260 - locked");
    EXPECT_EQ(shown[3].request.sText, "Error: 5 - again");
}

// Whether a debug message is shown depends on m_app.m_bDebugMessages when the call is made. The
// flag starts unset, so the first call shows nothing.
TEST_F(MessageFunctions, DebugMessagesShowOnlyWhileTheFlagIsSet)
{
    CString text("After Muldiv");
    DoExtraDbgMsg(text);
    EXPECT_TRUE(m_messages.GetShown().empty());
    m_app.m_bDebugMessages = true;
    DoExtraDbgMsg(text);
    EXPECT_EQ(m_messages.GetTexts(), std::vector<CString>{"After Muldiv"});
}

// The worker's StatusMessage does not handle the status itself. The window receives message 35034
// on this thread, as the recorded thread id shows. The record carries the formatted text of
// resource 100, state 3, value -1 and no node. The window's status text is updated, but its run
// state and progress are left as they were.
TEST_F(MessageFunctions, WorkersStatusMessageReachesTheMainWindowAsAMessageWithinAStep)
{
    CFakeMainWindow mainWnd; // owned by this thread, the user-interface thread here
    m_app.m_pMainWnd = &mainWnd;
    std::thread worker([] { StatusMessage(100, nullptr, "Sweep 1"); });
    CMessageQueue::Current()->JoinDelivering(worker);

    auto received = mainWnd.GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 35034u);
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
    auto statuses = mainWnd.GetStatuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].sText, "Cannot open Sweep 1.");
    EXPECT_EQ(statuses[0].eState, 3);
    EXPECT_EQ(statuses[0].dValue, -1);
    EXPECT_EQ(statuses[0].pNode, nullptr);
    EXPECT_EQ(mainWnd.sGetStatusText(), "Cannot open Sweep 1.");
    EXPECT_EQ(mainWnd.nGetRunState(), CTestStatus::FINISHED); // state 3 leaves it
}

// The worker overwrites its string after posting but before delivery, and the window still gets
// the original text. The prompt therefore travels as its own copy. A non-modal prompt shows no
// box; it arrives only as message 35035.
TEST_F(MessageFunctions, ANonModalPromptPostsItsOwnCopyOfTheText)
{
    CFakeMainWindow mainWnd;
    m_app.m_pMainWnd = &mainWnd;
    std::thread worker(
        []
        {
            CString text("Change the antenna polarisation.");
            PromptMessage(text, nullptr, false);
            text = "overwritten";
        });
    worker.join();
    EXPECT_TRUE(mainWnd.GetPrompts().empty()); // posted, not yet handled
    CMessageQueue::Current()->DeliverPending();
    EXPECT_EQ(mainWnd.GetPrompts(), std::vector<CString>{"Change the antenna polarisation."});
    EXPECT_EQ(mainWnd.GetMessages(), std::vector<UINT>{35035u});
    EXPECT_TRUE(m_messages.GetShown().empty());
}

// With m_pMainWnd unset, both calls return without showing any box.
TEST_F(MessageFunctions, WithoutAMainWindowStatusAndPromptsGoNowhere)
{
    StatusMessage(100, nullptr, "x");
    PromptMessage("text", nullptr, false);
    EXPECT_TRUE(m_messages.GetShown().empty());
}

// The default flag picks which button is returned: the first button without a flag, the second or
// third with MB_DEFBUTTON2 or MB_DEFBUTTON3. For example, MB_OKCANCEL | MB_DEFBUTTON2 gives
// IDCANCEL.
TEST(UserMessages, DefaultButtonOfEachBoxType)
{
    EXPECT_EQ(nDefaultButton(MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(nDefaultButton(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(nDefaultButton(MB_YESNO), IDYES);
    EXPECT_EQ(nDefaultButton(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(nDefaultButton(MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
    EXPECT_EQ(nDefaultButton(MB_RETRYCANCEL), IDRETRY);
}

// CWaitCursor guards nest. Each adds one to the depth messages records, and its destructor takes
// one away, so two live guards give 2 and leaving the block gives 0.
TEST(UserMessages, WaitCursorIsShownWhileTheGuardLives)
{
    CRecordingUserMessages messages;
    {
        CWaitCursor outer;
        CWaitCursor inner;
        EXPECT_EQ(messages.nWaitCursorDepth(), 2);
    }
    EXPECT_EQ(messages.nWaitCursorDepth(), 0);
}
