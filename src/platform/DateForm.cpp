/*
 * Keeps the installed date form in a function-local shared pointer guarded by one mutex. The free
 * functions copy that pointer under the lock and format outside it, so an Install during
 * formatting keeps the old form alive until the call ends.
 */
#include "platform/DateForm.h"

#include <mutex>

CString CLibraryDateForm::sDate(const COleDateTime& when) const
{
    return when.Format("%x");
}

CString CLibraryDateForm::sDateTime(const COleDateTime& when) const
{
    return when.Format("%x %X");
}

namespace
{
std::mutex g_dateFormMutex;
std::shared_ptr<const IDateForm>& current()
{
    // Built on first use, so the library forms serve before any Install.
    static std::shared_ptr<const IDateForm> form = std::make_shared<CLibraryDateForm>();
    return form;
}
} // namespace

namespace date_form
{
void Install(std::shared_ptr<const IDateForm> form)
{
    std::lock_guard<std::mutex> lock(g_dateFormMutex);
    current() = form ? std::move(form) : std::make_shared<CLibraryDateForm>();
}

std::shared_ptr<const IDateForm> Get()
{
    std::lock_guard<std::mutex> lock(g_dateFormMutex);
    return current();
}

CString sDate(const COleDateTime& when)
{
    return Get()->sDate(when);
}

CString sDateTime(const COleDateTime& when)
{
    return Get()->sDateTime(when);
}
} // namespace date_form
