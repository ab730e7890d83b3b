#pragma once
// The message helpers every library reports to the user with. A message is
// named by its string id; "%1", "%2" and "%3" in its text are replaced by p1,
// p2 and p3 in that order (a null text leaves its placeholder). The boxes go
// through the user-message interface (toolwell/UserMessages.h), so they may be
// called from any thread.

#include "platform/String.h"

#include <exception>

class QWidget;

// The error dialog with "Error: <code> - <text>"; true when the user pressed OK.
bool bAskErrorResponse(QWidget* pParent, int nCode, CString text);
// Sends WM_TEST_STATUS to the main window with a record of the message text,
// no progress and run state 3 (a message within a step). pIgnored is not used.
void StatusMessage(unsigned int nId, void* pIgnored = nullptr, const char* p1 = nullptr,
                   const char* p2 = nullptr, const char* p3 = nullptr);
// A box with the message text, OK and the exclamation icon.
void WarningMessage(unsigned int nId, QWidget* pParent = nullptr, const char* p1 = nullptr,
                    const char* p2 = nullptr, const char* p3 = nullptr);
// A box with the message text and the message-number line, OK and the stop
// icon; returns the box's answer. nIgnored is not used.
int ErrorMessage(unsigned int nId, QWidget* pParent = nullptr, int nIgnored = 0,
                 const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr);
// As ErrorMessage, with the exception's own message (whole, of any length)
// on a line of its own before the message-number line, when it has one.
int ExceptionMessage(unsigned int nId, const std::exception* pException, QWidget* pParent = nullptr,
                     const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr);
// As ErrorMessage, showing text in place of the message's own text (which
// only numbers the box).
int ErrorTextMessage(unsigned int nId, const CString& text, QWidget* pParent = nullptr);
// The same box as ErrorMessage.
int ErrorMessageAbort(unsigned int nId, QWidget* pParent = nullptr, int nIgnored = 0,
                      const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr);
// Modal: a box with the text, OK and the information icon, captioned
// "Prompt". Not modal: posts WM_PROMPT_CONTINUE with a copy of the text (its
// CString record) to the main window and returns at once.
void PromptMessage(CString text, QWidget* pParent, bool bModal);
// A plain box with the text while the application's debug messages are on.
void DoExtraDbgMsg(CString& text);
void DoExtraDbgMsg(const char* text);

// The text of message nId with its placeholders replaced.
CString sGetMessageText(unsigned int nId, const char* p1 = nullptr, const char* p2 = nullptr,
                        const char* p3 = nullptr);
// "Message Number: <id>", a line feed and the local time ("%b %d, %Y %H:%M:%S ").
CString sGetMessageNumberLine(unsigned int nId);
