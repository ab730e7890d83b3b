#pragma once
// IUserMessages: the one way every library shows a message box or the error
// dialog, from any thread.
//
// The user interface installs an implementation that shows the box on the
// user-interface thread (a caller on another thread waits for the answer);
// tests install one that records the requests and answers from a script.
// Until one is installed, a built-in implementation writes the text to the
// standard error stream and answers with the box's default button. A
// thread may lay scoped layers of its own over it (CThreadUserMessages),
// which only that thread reaches.

#include "platform/String.h"

class QWidget;

// Buttons of a message box.
inline constexpr unsigned int MB_OK = 0x0;
inline constexpr unsigned int MB_OKCANCEL = 0x1;
inline constexpr unsigned int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned int MB_YESNOCANCEL = 0x3;
inline constexpr unsigned int MB_YESNO = 0x4;
inline constexpr unsigned int MB_RETRYCANCEL = 0x5;
inline constexpr unsigned int MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned int MB_ICONSTOP = 0x10;
inline constexpr unsigned int MB_ICONQUESTION = 0x20;
inline constexpr unsigned int MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned int MB_ICONINFORMATION = 0x40;
inline constexpr unsigned int MB_ICONMASK = 0xF0;
// Default button (the first one unless told otherwise).
inline constexpr unsigned int MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned int MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned int MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned int MB_DEFMASK = 0xF00;
// Modality; every box is modal for the whole application here.
inline constexpr unsigned int MB_APPLMODAL = 0x0000;
inline constexpr unsigned int MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned int MB_TASKMODAL = 0x2000;

// Answers: the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct CMessageBoxRequest
{
    CString sText;
    CString sCaption;
    unsigned int nType = MB_OK; // buttons | icon | default button | modality
    unsigned int nId = 0;       // the string id the text was made from; 0 for none
    // The owner; null: the active window when called on the user-interface
    // thread, no owner otherwise.
    QWidget* pParent = nullptr;
};

class IUserMessages
{
public:
    virtual ~IUserMessages() = default;
    // Shows a message box and returns the button pressed (IDOK, ...).
    virtual int nMessageBox(const CMessageBoxRequest& request) = 0;
    // Shows the error dialog with the text and its buttons "OK" and
    // "Cancel (Undo Edit)"; true for OK, false for Cancel or Escape.
    virtual bool bErrorDialog(QWidget* pParent, const CString& text) = 0;
    // The wait cursor, shown from Begin to the matching End (they nest).
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// Shows the wait cursor while it lives.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The answer of the default button of a box type.
int nDefaultButton(unsigned int nType);

namespace user_messages
{
// The implementation in use on the calling thread (never null): its
// innermost CThreadUserMessages layer, else the one installed for the
// whole process.
IUserMessages& Get();
// The implementation installed for the whole process (never null), which
// the threads' own layers pass their messages on to.
IUserMessages& GetShared();
// Installs an implementation for the whole process (the caller keeps it
// alive); null restores the built-in one.
void Install(IUserMessages* impl);
} // namespace user_messages
