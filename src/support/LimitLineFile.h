#pragma once
// Export and import of a limit line as a text file (extension ".lim"): a
// description section with the line's notes, a header of key=value lines
// (name, units, scales, margin, delimiter) and a data table of one segment a
// row (start frequency, start amplitude, stop frequency, stop amplitude in
// the line's own units, six decimals each, joined by the separator). Every
// line ends with CR LF. The keywords are those of support/TextFile.h.
//
// Neither function changes the calling thread's element separator.

#include "platform/String.h"
#include "toolwell/Separators.h"

#include <istream>
#include <ostream>

class CLimitLine;

// Writes the file into an open stream. False when the separator is not one
// of the four or the stream fails (what was written stays).
bool ExportLimitLine(const CLimitLine& line, std::ostream& file, SEPARATOR separator);
// Writes the file to path, replacing an existing file only once the whole
// new file is written (the old one stays whole on any failure). False with a
// text for the user in error on failure.
bool ExportLimitLineFile(const CLimitLine& line, const CString& path, SEPARATOR separator,
                         CString* error = nullptr);

// Reads a limit-line file into the line. The sections may stand in any
// order; a section that is missing leaves its part of the line as it was;
// unknown header keys are ignored. The data section replaces all segments.
// The file is read and checked whole before the line is changed: a file
// that cannot be read, is not text, exceeds the bounds of
// textfile::bReadLines, has none of the three sections, or holds a margin
// or data field that is not a number changes nothing and gives false with a
// text for the user in error (naming the line of the file).
//
// The name becomes the line's name ("^" replaced by a blank, so paths of
// names keep working); inside a folder it is made unique among the folder's
// nodes (the line's current name not counting as free). A name of blanks
// keeps the current name. Without a "Delimiter" the data rows are split at
// the application's import/export separator; an unknown word splits them at
// "=".
bool ImportLimitLine(CLimitLine& line, std::istream& file, CString* error = nullptr);
