/*
 * Selects the message implementation at each call: the calling thread's innermost layer, else the
 * one installed for the process, else a fallback that writes to stderr and answers with the
 * default button.
 */
#include "toolwell/UserMessages.h"

#include "toolwell/ThreadUserMessages.h"

#include <atomic>
#include <cstdio>

int nDefaultButton(unsigned int nType)
{
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    // Example: MB_YESNO | MB_DEFBUTTON2 (0x104) gives row 4, column 1 and so IDNO; an unknown type
    // or default button falls back to the first row or column.
    unsigned int set = nType & MB_TYPEMASK;
    if (set > MB_RETRYCANCEL)
        set = MB_OK;
    unsigned int index = (nType & MB_DEFMASK) >> 8;
    if (index > 2)
        index = 0;
    return buttons[set][index];
}

namespace
{
// Nobody to ask: the text goes to the error stream and the default button answers.
class StreamUserMessages : public IUserMessages
{
public:
    int nMessageBox(const CMessageBoxRequest& request) override
    {
        std::fprintf(stderr, "%s: %s\n", request.sCaption.c_str(), request.sText.c_str());
        return nDefaultButton(request.nType);
    }
    bool bErrorDialog(QWidget*, const CString& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return true;
    }
};

StreamUserMessages g_stream;
// The pointer is atomic, so Install on one thread and GetShared on another need no lock.
std::atomic<IUserMessages*> g_current{nullptr};
} // namespace

CWaitCursor::CWaitCursor()
{
    // Constructor and destructor each call Get() themselves, so each reaches the thread's
    // innermost layer at that moment.
    user_messages::Get().BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    user_messages::Get().EndWaitCursor();
}

namespace user_messages
{
IUserMessages& Get()
{
    if (CThreadUserMessages* layer = CThreadUserMessages::pOfThisThread())
        return *layer;
    return GetShared();
}

IUserMessages& GetShared()
{
    IUserMessages* impl = g_current.load();
    return impl ? *impl : g_stream;
}

void Install(IUserMessages* impl)
{
    g_current.store(impl);
}
} // namespace user_messages
