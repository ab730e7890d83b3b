/*
 * Maps the SEPARATOR codes to the field character and to the header keyword of the text files, and
 * both switches list the same four codes.
 */
#include "toolwell/Separators.h"

char sGetSeparator(int separator)
{
    switch (separator)
    {
    case SEPARATOR_COMMA:
        return ',';
    case SEPARATOR_TAB:
        return '\t';
    case SEPARATOR_SPACE:
        return ' ';
    case SEPARATOR_SEMICOLON:
        return ';';
    default:
        // '\0' marks a code that is not a separator.
        return '\0';
    }
}

CString sGetDelimiter(int separator)
{
    switch (separator)
    {
    case SEPARATOR_COMMA:
        return "COMMA";
    case SEPARATOR_TAB:
        return "TAB";
    case SEPARATOR_SPACE:
        return "SPACE";
    case SEPARATOR_SEMICOLON:
        return "SEMICOLON";
    default:
        return CString();
    }
}
