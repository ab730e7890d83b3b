#pragma once
// Small text functions for reading the import/export text files.

#include "platform/String.h"
#include "widgery/EMCString.h"

#include <istream>

// In place: removes the first line feed, then the first carriage return
// (one of each at most).
void StripCRLF(CEMCString& text);

// Rewinds the file and reads it line by line until a line contains section
// (case-sensitive). True with the file positioned after that line; false at
// the end of the file or when the rewind fails. Only the first
// MAX_SECTION_LINE_BYTES of a longer line are searched.
inline constexpr std::size_t MAX_SECTION_LINE_BYTES = 64 * 1024;
bool bSetFileToSection(std::istream* file, const CString& section);

// True when the whole text is one number: blanks and tabs around it are
// allowed; a value of 0 counts only when the number starts with the digit 0
// (so "0.5" and "1e3" pass, ".0", "-0", "12abc" and "" fail). The value read
// is stored even when the function fails.
bool SimpleFloatParse(const char* text, double* value);
