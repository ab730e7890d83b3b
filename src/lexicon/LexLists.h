#pragma once
// CLexLists: the predefined choice lists, read from the data file "LexLists".
// An entry is a text number: it shows that number's text in the selected
// language and carries the number as its value.
//
// File format (UTF-8): "<list number><TAB><value> <value> ...", values
// separated by blanks or tabs; a list that appears on several lines takes
// their values in file order. Empty lines and lines starting with '#' are
// ignored. List numbers run from 0 to MAX_LIST, values from 0 to 65535; a
// line with anything else is skipped whole, and a list stops growing at
// MAX_ENTRIES.

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

class CLexLists
{
public:
    static constexpr unsigned int MAX_LIST = 255;
    static constexpr std::size_t MAX_ENTRIES = 1024;
    // Name of the data file in the data folder.
    static constexpr const char* FILE_NAME = "LexLists";

    // The lists of a data file; nothing when the file cannot be read.
    static std::optional<CLexLists> FromFile(const std::filesystem::path& file);
    static CLexLists FromText(std::string_view text);

    // The values of list nList in order; empty for an unknown list.
    std::vector<unsigned int> GetList(int nList) const;

private:
    std::map<unsigned int, std::vector<unsigned int>> m_lists;
};
