#pragma once
// CRtfWriter: writes a document as RTF 1 (ANSI with a font and a colour
// table). Text outside printable ASCII is written as \uN escapes with a '?'
// fallback; backslash and braces are escaped; pictures are PNG in hex.

#include "platform/String.h"

class CRichText;

class CRtfWriter
{
public:
    static CString sWrite(const CRichText& document);
};
