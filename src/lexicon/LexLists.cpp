/*
 * Builds the map from list number to values out of the data-file lines, parsing each line whole
 * before adding any of its values, and answers lookups by list number.
 */
#include "lexicon/LexLists.h"

#include "lexicon/LexFile.h"

std::optional<CLexLists> CLexLists::FromFile(const std::filesystem::path& file)
{
    auto bytes = lexfile::ReadFile(file);
    if (!bytes)
        return std::nullopt;
    return FromText(*bytes);
}

CLexLists CLexLists::FromText(std::string_view text)
{
    CLexLists lists;
    for (std::string_view line : lexfile::DataLines(text))
    {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        // Only digits may stand before the first tab, so a blank before the tab or a list number
        // above 255 makes the line skipped.
        const auto list = lexfile::ParseNumber(line.substr(0, tab), MAX_LIST);
        if (!list)
            continue;
        std::vector<unsigned int> values;
        bool bad = false;
        std::string_view rest = line.substr(tab + 1);
        while (!rest.empty() && !bad)
        {
            const auto start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos)
                break;
            rest.remove_prefix(start);
            const auto end = rest.find_first_of(" \t");
            const auto value = lexfile::ParseNumber(rest.substr(0, end), 0xFFFF);
            if (value)
                values.push_back(*value);
            else
                bad = true;
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        // The list entry is created only after every value parsed, so "7<TAB>10 x" adds nothing,
        // while a line with just a number and a tab creates an empty list.
        if (bad)
            continue;
        auto& entries = lists.m_lists[*list];
        for (unsigned int value : values)
            if (entries.size() < MAX_ENTRIES)
                entries.push_back(value);
    }
    return lists;
}

std::vector<unsigned int> CLexLists::GetList(int nList) const
{
    // A negative number would wrap in the unsigned cast, so it is answered empty first.
    if (nList < 0)
        return {};
    const auto it = m_lists.find(static_cast<unsigned int>(nList));
    return it == m_lists.end() ? std::vector<unsigned int>() : it->second;
}
