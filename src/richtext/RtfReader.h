#pragma once
// CRtfReader: reads RTF into a document. It reads the text, the character
// format (bold, italic, underline, size, face, colour), the paragraph format
// (alignment, indents, tab stops, bullets), paragraph ends and PNG pictures,
// and passes over everything else. Table cells become tabs; table rows, line,
// page and section breaks end paragraphs. Bytes above 127 and \'xx escapes
// are read as code page 1252 whatever code page the text names.
//
// The text may come from anywhere (the clipboard, test files of other users),
// so the reader is a whitelist parser with fixed bounds: the input size, the
// group depth, control words and their parameters, \bin and picture data and
// the number of paragraphs and runs it creates. Embedded objects, field
// instructions (links) and every destination it does not know are skipped
// unread; the visible result text of a field is read as plain text. Nothing
// is ever fetched or run. Malformed input gives an error.

#include "richtext/RichText.h"

#include <cstddef>
#include <string_view>

class CRtfReader
{
public:
    enum RTF_ERROR
    {
        RTF_OK = 0,
        RTF_NOT_RTF,           // does not start with "{\rtf"
        RTF_TOO_LARGE,         // input longer than the limit
        RTF_TOO_DEEP,          // groups nested deeper than the limit
        RTF_TRUNCATED,         // ends inside a group, a control word or \bin data
        RTF_BAD_CONTROL_WORD,  // control word longer than 32 letters
        RTF_BAD_PARAMETER,     // parameter too long, out of range, or negative \bin
        RTF_BAD_HEX,           // \'xx or picture data that is not hexadecimal
        RTF_PICTURE_TOO_LARGE, // picture data beyond the limit
        RTF_TOO_MANY_ELEMENTS  // more paragraphs and runs than the limit
    };

    struct Limits
    {
        size_t nMaxInputBytes = 64u << 20;
        int nMaxGroupDepth = 100;
        size_t nMaxPictureBytes = 16u << 20;
        // Paragraphs, text runs and pictures together.
        size_t nMaxElements = 1000000;
    };

    CRtfReader() = default;
    explicit CRtfReader(const Limits& limits) : m_limits(limits) {}

    // Reads a whole RTF document and appends its content to the document
    // (start from an empty one); at the end the document's typing format is
    // the format in force at the end of the text. Empty or blank input reads
    // as nothing. On an error the document holds what was read before it and
    // should be discarded.
    RTF_ERROR eRead(std::string_view rtf, CRichText& document) const;

    // A short English description of an error, for logs and tests.
    static const char* szErrorText(RTF_ERROR error);

private:
    Limits m_limits;
};
