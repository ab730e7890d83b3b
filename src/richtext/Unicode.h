#pragma once
// Character helpers shared by the document, the writer and the reader.

#include <string>
#include <string_view>

namespace richtext_unicode
{
// Whether a code point belongs into document text: the tab and every
// character but the control characters, surrogates and non-characters beyond
// U+10FFFF.
bool bIsTextChar(char32_t cp);
// The text as valid UTF-8 with only text characters: malformed sequences
// become U+FFFD, control characters are dropped.
std::string CleanText(std::string_view text);
} // namespace richtext_unicode
