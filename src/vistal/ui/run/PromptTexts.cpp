/*
 * Provides two single-pass text helpers for prompts: one fills the numbered placeholders, the
 * other normalises line breaks for display.
 */
#include "vistal/ui/run/PromptTexts.h"

#include <string>

namespace prompt_texts
{
CString sFill(const CString& pattern, const std::vector<CString>& values)
{
    const std::string& in = pattern.str();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Only one digit is read, so "%10" is %1 followed by "0", and "%0" or "%%" are copied as
        // they are.
        if (in[i] == '%' && i + 1 < in.size() && in[i + 1] >= '1' && in[i + 1] <= '9')
        {
            const auto index = static_cast<size_t>(in[i + 1] - '1');
            if (index < values.size())
            {
                out += values[index].str();
                // Skips the digit. Inserted text is never rescanned, so a "%2" inside a value
                // stays literal, and "%1 at %2" with the values {"A"} gives "A at %2".
                ++i;
                continue;
            }
        }
        out += in[i];
    }
    return CString(out);
}

CString sForDisplay(const CString& text)
{
    const std::string& in = text.str();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // A "\r" followed by "\n" is dropped, so the "\n" alone stands; a lone "\r" becomes "\n".
        if (in[i] != '\r')
            out += in[i];
        else if (i + 1 >= in.size() || in[i + 1] != '\n')
            out += '\n';
    }
    return CString(out);
}
} // namespace prompt_texts
