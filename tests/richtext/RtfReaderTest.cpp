/*
 * Checks that CRtfReader either returns the expected RTF_ERROR or reads the expected plain text,
 * for a table of malformed and limit-breaking inputs, and that out-of-range formatting values are
 * clamped rather than refused. Each case is read into a fresh CRichText by a reader built from
 * smallLimits, whose low ceilings let short strings pass the input, picture and element limits.
 * The plain text is compared only when the read succeeds and the case gives one.
 */
#include "richtext/RtfReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Concatenates n copies of s; n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k)
        out += s;
    return out;
}

// With these ceilings "too large" sends 7 + 5000 + 1 = 5008 bytes against 4096, the hex picture
// holds 8 + 100 = 108 bytes against 64, and 60 \par words or 30 bold/plain pairs (60 runs) pass
// the 50 elements.
CRtfReader::Limits smallLimits()
{
    CRtfReader::Limits limits;
    limits.nMaxInputBytes = 4096;
    limits.nMaxPictureBytes = 64;
    limits.nMaxElements = 50;
    return limits;
}

// Hex text put at the start of picture data where a case needs the picture taken as PNG; data
// without it, as in the "not PNG" case, is dropped.
const std::string PNG_HEX = "89504e470d0a1a0a";
} // namespace

// Malformed and hostile input is rejected, or read with bounds, never crashes.
TEST(RtfReader, MalformedInputIsRejectedOrReadSafely)
{
    struct Case
    {
        const char* name;
        std::string rtf;
        CRtfReader::RTF_ERROR error;
        const char* text; // the plain text when read
    };
    const Case cases[] = {
        {"deep nesting", "{\\rtf1 " + repeat("{", 2000) + "x" + repeat("}", 2001),
         CRtfReader::RTF_TOO_DEEP, nullptr},
        {"nesting at the limit", "{\\rtf1 " + repeat("{", 99) + "x" + repeat("}", 100),
         CRtfReader::RTF_OK, "x"},
        {"bad hex escape", "{\\rtf1 a\\'4g}", CRtfReader::RTF_BAD_HEX, nullptr},
        {"hex escape cut off", "{\\rtf1 a\\'4", CRtfReader::RTF_TRUNCATED, nullptr},
        {"truncated group", "{\\rtf1 {\\b bold", CRtfReader::RTF_TRUNCATED, nullptr},
        {"truncated after backslash", "{\\rtf1 a\\", CRtfReader::RTF_TRUNCATED, nullptr},
        {"truncated control word", "{\\rtf1 a\\par", CRtfReader::RTF_TRUNCATED, nullptr},
        {"huge bin beyond the input", "{\\rtf1 \\bin2000000000 ab}", CRtfReader::RTF_TRUNCATED,
         nullptr},
        {"negative bin", "{\\rtf1 \\bin-4 abcd}", CRtfReader::RTF_BAD_PARAMETER, nullptr},
        {"bin data is passed over", "{\\rtf1 a\\bin4 {}\\}b}", CRtfReader::RTF_OK, "ab"},
        {"huge picture in hex", "{\\rtf1 {\\pict\\pngblip " + PNG_HEX + repeat("00", 100) + "}}",
         CRtfReader::RTF_PICTURE_TOO_LARGE, nullptr},
        {"huge picture in bin", "{\\rtf1 {\\pict\\pngblip\\bin100 " + std::string(100, 'x') + "}}",
         CRtfReader::RTF_PICTURE_TOO_LARGE, nullptr},
        {"picture with bad hex", "{\\rtf1 {\\pict\\pngblip 89zz}}", CRtfReader::RTF_BAD_HEX,
         nullptr},
        {"picture with an odd digit", "{\\rtf1 {\\pict\\pngblip " + PNG_HEX + "0}}",
         CRtfReader::RTF_BAD_HEX, nullptr},
        {"picture that is not PNG is dropped", "{\\rtf1 a{\\pict\\pngblip 0102}b}",
         CRtfReader::RTF_OK, "ab"},
        {"long parameter", "{\\rtf1 \\fs12345678901 a}", CRtfReader::RTF_BAD_PARAMETER, nullptr},
        {"parameter beyond 32 bits", "{\\rtf1 \\li9999999999 a}", CRtfReader::RTF_BAD_PARAMETER,
         nullptr},
        {"long control word", "{\\rtf1 \\" + std::string(40, 'a') + " x}",
         CRtfReader::RTF_BAD_CONTROL_WORD, nullptr},
        {"not RTF", "hello", CRtfReader::RTF_NOT_RTF, nullptr},
        {"too large", "{\\rtf1 " + std::string(5000, 'a') + "}", CRtfReader::RTF_TOO_LARGE,
         nullptr},
        {"too many paragraphs", "{\\rtf1 " + repeat("\\par ", 60) + "}",
         CRtfReader::RTF_TOO_MANY_ELEMENTS, nullptr},
        {"too many runs", "{\\rtf1 " + repeat("\\b a\\b0 a", 30) + "}",
         CRtfReader::RTF_TOO_MANY_ELEMENTS, nullptr},
        {"text after the document is ignored", "{\\rtf1 a}}}{junk", CRtfReader::RTF_OK, "a"},
        {"unpaired surrogates", "{\\rtf1 \\u-10179?x\\u-8704?}", CRtfReader::RTF_OK,
         "\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {"control characters dropped", std::string("{\\rtf1 a\x01\x00\x1f\\u7?b}", 17),
         CRtfReader::RTF_OK, "ab"},
        {"fallback stops at a group", "{\\rtf1 \\uc5\\u233 a{b}c}", CRtfReader::RTF_OK,
         "\xC3\xA9"
         "bc"},
        {"objects, field instructions and unknown destinations skipped",
         "{\\rtf1 {\\object{\\*\\objdata 01}x}{\\field{\\*\\fldinst y}{\\fldrslt z}}"
         "{\\*\\foo w}{\\*\\b v}}",
         CRtfReader::RTF_OK, "z"},
        {"stray destination word read as nothing", "{\\rtf1 a\\fonttbl b}", CRtfReader::RTF_OK,
         "ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRichText doc;
        const CRtfReader::RTF_ERROR error = CRtfReader(smallLimits()).eRead(c.rtf, doc);
        EXPECT_EQ(error, c.error) << CRtfReader::szErrorText(error);
        if (c.text && error == CRtfReader::RTF_OK)
        {
            EXPECT_EQ(doc.sGetPlainText(), c.text);
        }
    }
}

TEST(RtfReader, OutOfRangeFormatsAreKeptInRange)
{
    // Every value is out of range: the indents pass MAX_POSITION both ways, 41 tab stops exceed
    // the 32 kept, and the picture goals are too large or negative.
    std::string rtf = "{\\rtf1\\pard\\li99999\\fi-99999\\fs99999";
    for (int k = 0; k < 40; ++k)
        rtf += "\\tx" + std::to_string(100 * (k + 1));
    rtf += "\\tx-5{\\pict\\pngblip\\picwgoal2000000000\\pichgoal-3\\picscalex900000 " + PNG_HEX +
           "} x}";
    CRichText doc;
    ASSERT_EQ(CRtfReader().eRead(rtf, doc), CRtfReader::RTF_OK);
    const CRichParagraph& p = doc.GetParagraphs().back();
    EXPECT_EQ(p.format.nLeftIndent, CParaFormat::MAX_POSITION);
    EXPECT_EQ(p.format.nFirstIndent, -CParaFormat::MAX_POSITION);
    EXPECT_EQ(p.format.tabStops.size(), 32u);
    // The first 32 stops, 100 through 3200, are kept; \tx-5 is not among them.
    EXPECT_EQ(p.format.tabStops.back(), 3200);
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].pPicture->nWidth, CRichPicture::MAX_EXTENT);
    EXPECT_EQ(p.runs[0].pPicture->nHeight, 1440);
    // \fs is stored times ten (\fs28 reads as nHeight 280 in the test of RTF from other programs),
    // so the clamped height is the largest multiple of ten not above MAX_HEIGHT.
    EXPECT_EQ(p.runs[1].format.nHeight, CCharFormat::MAX_HEIGHT - CCharFormat::MAX_HEIGHT % 10);
}
