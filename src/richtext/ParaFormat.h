#pragma once
// CParaFormat: the format of one paragraph. Indents are in twips in the
// rich-text file's terms: the left indent holds for every line, the first-line
// indent is counted from the left indent (negative for a hanging first line).

#include <vector>

enum PARA_ALIGNMENT
{
    ALIGN_LEFT = 1,
    ALIGN_RIGHT = 2,
    ALIGN_CENTER = 3,
    ALIGN_JUSTIFY = 4
};

struct CParaFormat
{
    // A paragraph holds at most this many tab stops.
    static constexpr int MAX_TAB_STOPS = 32;
    // Indents and tab positions are kept within +/- 22 inches.
    static constexpr int MAX_POSITION = 31680;

    PARA_ALIGNMENT eAlignment = ALIGN_LEFT;
    int nLeftIndent = 0;
    int nFirstIndent = 0;
    // Positions in twips from the left margin.
    std::vector<int> tabStops;
    bool bBullet = false;

    friend bool operator==(const CParaFormat&, const CParaFormat&) = default;
};
