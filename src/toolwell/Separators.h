#pragma once
// The field separators of the import/export text files.

#include "platform/String.h"

enum SEPARATOR
{
    SEPARATOR_COMMA = 0,
    SEPARATOR_TAB = 1,
    SEPARATOR_SPACE = 2,
    SEPARATOR_SEMICOLON = 3
};

// The separator character: ',', tab, ' ', ';'; the character code 0 for any
// other value.
char sGetSeparator(int separator);
// The keyword of a separator in the files' headers: "COMMA", "TAB",
// "SPACE", "SEMICOLON"; empty for any other value.
CString sGetDelimiter(int separator);
