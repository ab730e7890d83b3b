#pragma once
// IDateForm: the one form in which the program shows a date, and a date with
// its time, wherever the form is left to the system: the graph's date line,
// the signal list's date column, the test header, the reports. Every one of
// them asks date_form, so a date reads the same in a view, a print and a
// report. The user interface installs the form of the user's locale at
// start-up (CQtDateForm); until then the C library's forms of the process
// locale serve (strftime "%x" and "%x %X").
//
// Thread-safe: reports are composed on the worker thread while the views
// show dates; an installed form must be callable from any thread.

#include "platform/OleDateTime.h"
#include "platform/String.h"

#include <memory>

class IDateForm
{
public:
    virtual ~IDateForm() = default;
    // The date alone / the date, a space and the time; empty for a date that
    // is not valid.
    virtual CString sDate(const COleDateTime& when) const = 0;
    virtual CString sDateTime(const COleDateTime& when) const = 0;
};

// The C library's forms: strftime "%x" and "%x %X".
class CLibraryDateForm : public IDateForm
{
public:
    CString sDate(const COleDateTime& when) const override;
    CString sDateTime(const COleDateTime& when) const override;
};

namespace date_form
{
// Installs the form every caller uses (null restores the library's forms).
void Install(std::shared_ptr<const IDateForm> form);
// The form in use (never null).
std::shared_ptr<const IDateForm> Get();
// The installed form's texts.
CString sDate(const COleDateTime& when);
CString sDateTime(const COleDateTime& when);
} // namespace date_form
