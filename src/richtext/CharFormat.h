#pragma once
// CCharFormat: the character format of a piece of rich text (what a rich-edit
// caret applies to the text typed next).

#include "platform/String.h"

#include <cstdint>

struct CCharFormat
{
    // Face names hold at most this many characters.
    static constexpr int MAX_FACE_NAME = 31;
    // Heights are kept between 1 and 1638 points.
    static constexpr int MIN_HEIGHT = 20;
    static constexpr int MAX_HEIGHT = 32760;

    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    // Font height in twips (points x 20).
    int nHeight = 200;
    CString sFaceName = "Arial";
    // The automatic (window text) colour, or crColor when false.
    bool bAutoColor = true;
    // 0x00BBGGRR, as the platform colour values.
    std::uint32_t crColor = 0;

    friend bool operator==(const CCharFormat& a, const CCharFormat& b)
    {
        return a.bBold == b.bBold && a.bItalic == b.bItalic && a.bUnderline == b.bUnderline &&
               a.nHeight == b.nHeight && a.sFaceName == b.sFaceName &&
               a.bAutoColor == b.bAutoColor && (a.bAutoColor || a.crColor == b.crColor);
    }
};
