#pragma once
// Reading the string-table data files: whole files of bounded size, cut into
// lines. Data files are only read, never executed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexfile
{
// Largest data file read.
inline constexpr std::size_t MAX_FILE_BYTES = 16u << 20;

// The bytes of a regular file of at most MAX_FILE_BYTES; nothing when the
// file is missing, not a regular file, too large or unreadable.
std::optional<std::string> ReadFile(const std::filesystem::path& file);

// The lines of a text without their line ends (LF or CR LF) and without a
// leading byte-order mark; empty lines and lines starting with '#' left out.
std::vector<std::string_view> DataLines(std::string_view text);

// A decimal number of at most five digits and at most max; nothing otherwise.
std::optional<unsigned int> ParseNumber(std::string_view digits, unsigned int max);

// True when text is well-formed UTF-8 without NUL characters.
bool IsCleanUtf8(std::string_view text);
} // namespace lexfile
