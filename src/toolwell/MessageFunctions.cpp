/*
 * Builds message texts from string resources and hands them as box requests to the calling
 * thread's user messages, or as window messages to the main window. Error boxes share one layout
 * through nErrorBox: the resolved text, then the exception's own reason when there is one, then
 * the number line with id and local time. Boxes are captioned with the application name.
 */
#include "toolwell/MessageFunctions.h"

#include "platform/MessageTarget.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/TestStatus.h"
#include "toolwell/UserMessages.h"

#include <ctime>
#include <memory>

namespace
{
constexpr unsigned int IDS_PROMPT = 374;

CString sAppName()
{
    // Without an application the caption is empty.
    IApplication* app = pGetApp();
    return app ? app->sGetAppName() : CString();
}

int nShowBox(unsigned int nId, const CString& text, unsigned int nType, QWidget* pParent,
             const CString& caption)
{
    CMessageBoxRequest request;
    request.sText = text;
    request.sCaption = caption;
    request.nType = nType;
    request.nId = nId;
    request.pParent = pParent;
    // Going through user_messages::Get() lets a thread's own layers see the request before the
    // process-wide implementation does.
    return user_messages::Get().nMessageBox(request);
}

int nErrorBox(unsigned int nId, const std::exception* pException, QWidget* pParent, const char* p1,
              const char* p2, const char* p3)
{
    // Example: text "Cannot open %1" with p1 "a.txt" and an exception saying "denied" gives
    // "Cannot open a.txt\ndenied\nMessage Number: <id>\n" followed by the time.
    CString text = sGetMessageText(nId, p1, p2, p3) + "\n";
    if (pException)
    {
        // Whole: the reason often names a folder or file, of any length.
        const CString own(pException->what());
        if (!own.IsEmpty())
            text += own + "\n";
    }
    text += sGetMessageNumberLine(nId);
    return nShowBox(nId, text, MB_OK | MB_ICONSTOP, pParent, sAppName());
}
} // namespace

CString sGetMessageText(unsigned int nId, const char* p1, const char* p2, const char* p3)
{
    // An id with no string gives an empty text; in error boxes that text is still followed by its
    // number line.
    CString text = resource_strings::Load(nId).value_or(CString());
    if (p1)
        text.Replace("%1", p1);
    if (p2)
        text.Replace("%2", p2);
    if (p3)
        text.Replace("%3", p3);
    return text;
}

CString sGetMessageNumberLine(unsigned int nId)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local struct, so threads calling this together do not share the static
    // result of localtime.
    localtime_r(&now, &local);
    char when[64] = "";
    std::strftime(when, sizeof when, "%b %d, %Y %H:%M:%S ", &local);
    return CString::Formatted("Message Number: %u\n", nId) + when;
}

bool bAskErrorResponse(QWidget* pParent, int nCode, CString text)
{
    return user_messages::Get().bErrorDialog(pParent,
                                             CString::Formatted("Error: %d - %s", nCode, text));
}

void StatusMessage(unsigned int nId, void*, const char* p1, const char* p2, const char* p3)
{
    IApplication* app = pGetApp();
    CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr;
    if (!mainWnd)
        return;
    CString text = sGetMessageText(nId, p1, p2, p3);
    // The record and its text live in this frame, so they are valid only until this function
    // returns; the record does not free them.
    CTestStatus status(&text, -1, CTestStatus::PROGRESS, nullptr);
    mainWnd->SendMessage(WM_TEST_STATUS, 0, reinterpret_cast<LPARAM>(&status));
}

void WarningMessage(unsigned int nId, QWidget* pParent, const char* p1, const char* p2,
                    const char* p3)
{
    nShowBox(nId, sGetMessageText(nId, p1, p2, p3), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL,
             pParent, sAppName());
}

int ErrorMessage(unsigned int nId, QWidget* pParent, int, const char* p1, const char* p2,
                 const char* p3)
{
    return nErrorBox(nId, nullptr, pParent, p1, p2, p3);
}

int ExceptionMessage(unsigned int nId, const std::exception* pException, QWidget* pParent,
                     const char* p1, const char* p2, const char* p3)
{
    return nErrorBox(nId, pException, pParent, p1, p2, p3);
}

int ErrorTextMessage(unsigned int nId, const CString& text, QWidget* pParent)
{
    return nShowBox(nId, text + "\n" + sGetMessageNumberLine(nId), MB_OK | MB_ICONSTOP, pParent,
                    sAppName());
}

int ErrorMessageAbort(unsigned int nId, QWidget* pParent, int, const char* p1, const char* p2,
                      const char* p3)
{
    return nErrorBox(nId, nullptr, pParent, p1, p2, p3);
}

void PromptMessage(CString text, QWidget* pParent, bool bModal)
{
    if (bModal)
    {
        // Modal prompts carry id 0 and are captioned by string IDS_PROMPT, which is empty when
        // that string is missing.
        nShowBox(0, text, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL, pParent,
                 resource_strings::Load(IDS_PROMPT).value_or(CString()));
        return;
    }
    IApplication* app = pGetApp();
    CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr;
    // Without a main window the non-modal prompt is dropped without any notice.
    if (!mainWnd)
        return;
    // The posted message owns its copy of the text, so the caller's text may
    // change or go at once.
    mainWnd->PostMessage(WM_PROMPT_CONTINUE, 0, std::make_unique<CString>(std::move(text)));
}

void DoExtraDbgMsg(CString& text)
{
    IApplication* app = pGetApp();
    // The debug flag is read at each call, so switching it takes effect from the next message.
    if (app && app->bGetDebugMessages())
        nShowBox(0, text, MB_OK, nullptr, sAppName());
}

void DoExtraDbgMsg(const char* text)
{
    // The text is made only when it is shown (the list sends its views two
    // of these at every notice).
    IApplication* app = pGetApp();
    if (!app || !app->bGetDebugMessages())
        return;
    CString message(text);
    DoExtraDbgMsg(message);
}
