/*
 * Line-level helpers for the import/export readers: trimming line ends, seeking a stream to a
 * section line, and checking that a field is one number.
 */
#include "toolwell/TextHelpers.h"

#include <string>

void StripCRLF(CEMCString& text)
{
    const int lf = text.Find('\n');
    if (lf >= 0)
        text.DeleteAt(lf, 1);
    const int cr = text.Find('\r');
    if (cr >= 0)
        text.DeleteAt(cr, 1);
}

bool bSetFileToSection(std::istream* file, const CString& section)
{
    if (!file)
        return false;
    // A failbit left by an earlier read would otherwise make the seek fail.
    file->clear();
    file->seekg(0);
    if (file->fail())
        return false;
    // Reading the buffer directly lets an overlong line be cut to MAX_SECTION_LINE_BYTES while its
    // rest is still consumed up to the line feed.
    std::streambuf* buffer = file->rdbuf();
    if (!buffer)
        return false;
    std::string line;
    for (;;)
    {
        line.clear();
        bool atEnd = true;
        for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc())
        {
            atEnd = false;
            if (c == '\n')
                break;
            if (line.size() < MAX_SECTION_LINE_BYTES)
                line += static_cast<char>(c);
        }
        // atEnd stays true only when no character was read, so a last line without a line feed is
        // still searched.
        if (atEnd)
        {
            file->setstate(std::ios::eofbit);
            return false;
        }
        if (line.find(section.str()) != std::string::npos)
            return true;
    }
}

bool SimpleFloatParse(const char* text, double* value)
{
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    const char first = *p;
    const char* end = p;
    const double parsed = cnum::toDouble(p, &end);
    if (value)
        *value = parsed;
    if (parsed == 0.0 && first != '0')
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}
