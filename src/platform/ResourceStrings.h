#pragma once
// Access to the program's numbered texts (string tables). The string-table
// library installs the loader when it selects a language; until then no text
// is known.

#include "platform/String.h"

#include <functional>
#include <optional>

namespace resource_strings
{
using Loader = std::function<std::optional<CString>(unsigned int id)>;

// Installs the loader used by Load (an empty loader removes it).
void SetLoader(Loader loader);
// The text numbered id, or nothing when there is no such text.
std::optional<CString> Load(unsigned int id);
// The text numbered id, or "#<id>" when there is no such text, so that a
// message still says which text it lacks.
CString Text(unsigned int id);
} // namespace resource_strings
