#pragma once
// Character helpers shared by the document, the writer and the reader.

#include <string>
#include <string_view>

namespace richtext_unicode
{
// Appends the code point as UTF-8 (invalid code points become U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);
// Whether a code point belongs into document text: the tab and every
// character but the control characters, surrogates and non-characters beyond
// U+10FFFF.
bool bIsTextChar(char32_t cp);
// The text as valid UTF-8 with only text characters: malformed sequences
// become U+FFFD, control characters are dropped.
std::string CleanText(std::string_view text);
// Decodes one UTF-8 sequence at text[i], advancing i; malformed sequences
// (overlong, surrogates, truncated) give U+FFFD and advance by one byte.
char32_t DecodeUtf8(std::string_view text, size_t& i);
} // namespace richtext_unicode
