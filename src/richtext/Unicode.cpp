/*
 * Decides which code points may appear in document text and filters strings down to them.
 */
#include "richtext/Unicode.h"

#include "platform/String.h"

namespace richtext_unicode
{
bool bIsTextChar(char32_t cp)
{
    if (cp == '\t')
        return true;
    // Rejects C0 controls other than tab, DEL, and C1 controls (0x7F to 0x9F).
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return false;
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

std::string CleanText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Printable ASCII is copied byte by byte. Anything else, tab included, goes through
        // utf8::Decode, which advances i.
        if (c >= 0x20 && c < 0x7F)
        {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const char32_t cp = utf8::Decode(text, i);
        if (bIsTextChar(cp))
            utf8::Append(out, cp);
    }
    return out;
}
} // namespace richtext_unicode
