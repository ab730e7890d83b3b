#pragma once
// Text helpers of the run's prompts: the placeholders %1 to %9 of a string
// filled in one pass (text put in is never searched again), and the system's
// "\r\n" line breaks made the single line feeds a text widget shows.

#include "platform/String.h"

#include <vector>

namespace prompt_texts
{
// pattern with each %N (1 to 9) replaced by values[N - 1]; a placeholder
// without a value stays as it is.
CString sFill(const CString& pattern, const std::vector<CString>& values);
// text with every "\r\n" (and a lone "\r") made "\n".
CString sForDisplay(const CString& text);
} // namespace prompt_texts
