/*
 * Reads a bounded data file whole and supplies the small parsers that the lexicon's readers share:
 * lines with ends, blank lines and comments cut away, decimal numbers with a ceiling, and a UTF-8
 * check. The views DataLines returns point into the text passed in, so that text must outlive
 * them. None of the functions keep state.
 */
#include "lexicon/LexFile.h"

#include <fstream>
#include <system_error>

namespace lexfile
{
std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    // A failed size query (ec set) and a file over 16 MiB both count as unreadable.
    if (ec || size > MAX_FILE_BYTES)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than the size found, to notice a file that grew since.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    // Asking for size+1 bytes means that getting more than size shows the file grew after its size
    // was taken; reaching end of file sets eofbit and failbit but not badbit, so a shorter read is
    // still returned.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return std::nullopt;
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > size)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

std::vector<std::string_view> DataLines(std::string_view text)
{
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (text.starts_with(BOM))
        text.remove_prefix(BOM.size());
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed takes the rest of the text and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The '#' test comes after the CR is cut; a line of only blanks is kept.
        if (line.empty() || line.front() == '#')
            continue;
        lines.push_back(line);
    }
    return lines;
}

std::optional<unsigned int> ParseNumber(std::string_view digits, unsigned int max)
{
    // Five digits cap the value at 99999, so value*10 cannot overflow; "00042" gives 42, and max
    // then rejects anything above it.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    unsigned int value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned int>(c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

bool IsCleanUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0)
        {
            length = 2;
            code = c & 0x1F;
            least = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            length = 3;
            code = c & 0x0F;
            least = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            length = 4;
            code = c & 0x07;
            least = 0x10000;
        }
        else
            return false;
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Example: C3 A9 gives (0x03<<6)|0x29 = 0xE9, at least 0x80 and so kept; C0 80 gives
            // 0, an overlong form rejected below.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
} // namespace lexfile
