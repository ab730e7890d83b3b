#pragma once
// CLexTable: the numbered texts of one language, read from its data file.
//
// File format (UTF-8): one text a line, "<decimal id><TAB><text>". In the
// text "\n" stands for a line feed, "\r" for a carriage return, "\t" for a
// tab and "\\" for a backslash; every other character is taken literally.
// Empty lines and lines starting with '#' are ignored. A line whose id is not
// a number from 0 to 65535, whose text is not clean UTF-8 or longer than
// MAX_TEXT_BYTES, or whose id came before, is skipped.

#include "platform/String.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

class CLexTable
{
public:
    // Longest text kept, in bytes after the escapes are resolved.
    static constexpr std::size_t MAX_TEXT_BYTES = 8192;

    // The table of a data file; nothing when the file cannot be read.
    static std::optional<CLexTable> FromFile(const std::filesystem::path& file);
    // The table of the text of a data file.
    static CLexTable FromText(std::string_view text);

    // The text numbered id, or null.
    const CString* pFind(unsigned int id) const;
    std::size_t nGetCount() const { return m_texts.size(); }

private:
    std::unordered_map<std::uint16_t, CString> m_texts;
};
