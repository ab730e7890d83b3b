#pragma once
// The system clipboard's plain-text format, behind an interface so that the
// model libraries need no user-interface toolkit. The user interface installs
// its own implementation; until then a process-local one serves.

#include "platform/String.h"

#include <optional>

class IClipboard
{
public:
    virtual ~IClipboard() = default;
    virtual bool SetText(const CString& text) = 0;
    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<CString> GetText() = 0;
};

namespace clipboard
{
// The clipboard in use (never null).
IClipboard& Get();
// Installs an implementation (the caller keeps it alive); null restores the built-in one.
void Install(IClipboard* impl);
} // namespace clipboard
