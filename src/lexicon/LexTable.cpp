/*
 * Builds the map from id to text out of the data-file lines: each line is split at its first tab,
 * checked, unescaped, and stored unless its id is already taken.
 */
#include "lexicon/LexTable.h"

#include "lexicon/LexFile.h"

namespace
{
// Resolves the four escapes; a backslash before any other character stays.
std::string unescape(std::string_view raw)
{
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
    {
        char c = raw[i];
        // A backslash followed by q stays as both characters, and a backslash that ends the text
        // stays as it is.
        if (c == '\\' && i + 1 < raw.size())
        {
            switch (raw[i + 1])
            {
            case 'n':
                c = '\n';
                ++i;
                break;
            case 'r':
                c = '\r';
                ++i;
                break;
            case 't':
                c = '\t';
                ++i;
                break;
            // A doubled backslash keeps c as one backslash and skips the second.
            case '\\':
                ++i;
                break;
            default:
                break;
            }
        }
        text += c;
    }
    return text;
}
} // namespace

std::optional<CLexTable> CLexTable::FromFile(const std::filesystem::path& file)
{
    auto bytes = lexfile::ReadFile(file);
    if (!bytes)
        return std::nullopt;
    return FromText(*bytes);
}

CLexTable CLexTable::FromText(std::string_view text)
{
    CLexTable table;
    for (std::string_view line : lexfile::DataLines(text))
    {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const auto id = lexfile::ParseNumber(line.substr(0, tab), 0xFFFF);
        const std::string_view raw = line.substr(tab + 1);
        // UTF-8 is checked on the raw text; unescaping yields only ASCII bytes, so the result
        // stays well-formed.
        if (!id || !lexfile::IsCleanUtf8(raw))
            continue;
        std::string resolved = unescape(raw);
        // The limit counts bytes after unescaping, when each two-character escape has become one
        // byte.
        if (resolved.size() > MAX_TEXT_BYTES)
            continue;
        table.m_texts.try_emplace(static_cast<std::uint16_t>(*id), std::move(resolved));
    }
    return table;
}

const CString* CLexTable::pFind(unsigned int id) const
{
    // Ids above 65535 would wrap in the 16-bit cast, with 65536 finding text 0, so they are
    // refused first.
    if (id > 0xFFFF)
        return nullptr;
    const auto it = m_texts.find(static_cast<std::uint16_t>(id));
    return it == m_texts.end() ? nullptr : &it->second;
}
