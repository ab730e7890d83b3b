#pragma once
// The import/export text files of limit lines and correction tables: their
// keywords, and the bounded reading and safe replacement that every text
// import and export of the system uses.
//
// The files are made of sections, each introduced by a line holding its
// marker: a free description, a header of key=value lines and a data table.
// Keywords are written exactly as below and compared without regard to case
// when read. Numbers are always written and read with '.' decimals.

#include "platform/String.h"

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace textfile_keys
{
// Section markers
inline constexpr const char* SECTION_DESCRIPTION = "[DESCRIPTION]";
inline constexpr const char* SECTION_HEADER = "[HEADER]";
inline constexpr const char* SECTION_DATA = "[DATA]";
// Header keys of a correction file
inline constexpr const char* KEY_DEVICE_NAME = "Device Name";
inline constexpr const char* KEY_MAKE = "Make";
inline constexpr const char* KEY_MODEL = "Model";
inline constexpr const char* KEY_SERIAL_NUMBER = "Serial Number";
inline constexpr const char* KEY_LAST_CALIBRATION_DATE = "Last Calibration Date";
inline constexpr const char* KEY_CALIBRATION_DUE_DATE = "Calibration Due Date";
inline constexpr const char* KEY_ANTENNA_UNIT = "Antenna Unit";
// Header keys shared by both files
inline constexpr const char* KEY_DELIMITER = "Delimiter";
inline constexpr const char* KEY_FREQUENCY_UNIT = "Frequency Unit";
inline constexpr const char* KEY_FREQUENCY_INTERPOLATION = "Frequency Interpolation";
// Header keys of a limit-line file
inline constexpr const char* KEY_AMPLITUDE_UNIT = "Amplitude Unit";
inline constexpr const char* KEY_AMPLITUDE_INTERPOLATION = "Amplitude Interpolation";
inline constexpr const char* KEY_MARGIN = "Margin";
inline constexpr const char* KEY_LIMIT_LINE_NAME = "Limit Line Name";
inline constexpr const char* KEY_DOMAIN = "Domain";
inline constexpr const char* KEY_MODE = "Mode";
inline constexpr const char* KEY_TYPE = "Type";
// Values
inline constexpr const char* VALUE_FREQUENCY = "Frequency"; // of "Domain"
inline constexpr const char* VALUE_FIXED = "Fixed";         // of "Mode"
inline constexpr const char* VALUE_UPPER = "Upper";         // of "Type"
inline constexpr const char* VALUE_LOG = "LOG";             // logarithmic scale
inline constexpr const char* VALUE_LIN = "LIN";             // linear scale
} // namespace textfile_keys

namespace textfile
{
// Every line written ends with these two bytes.
inline constexpr const char* LINE_END = "\r\n";

// Bounds of what an import reads.
inline constexpr std::size_t MAX_FILE_BYTES = 16u << 20;
inline constexpr std::size_t MAX_LINE_BYTES = 64u << 10;
inline constexpr std::size_t MAX_LINES = 200000;

// Reads the whole file from its current position into lines of UTF-8 text.
// A line ends at a line feed; the carriage returns before it (CR LF and CR
// CR LF) are dropped, and so are a UTF-8 byte-order mark at the start and a
// Ctrl-Z (0x1A) as the very last byte. Each line that is not valid UTF-8 is
// read as Windows-1252 and converted, so a file may mix the two line by
// line. False, with a text for the user in error (naming the line) and lines
// left empty, when the file cannot be read, is larger than MAX_FILE_BYTES,
// has more than MAX_LINES lines or a line longer than MAX_LINE_BYTES (as
// stored in the file), or has a line that holds a control character other
// than the tab or a byte that Windows-1252 leaves undefined.
bool bReadLines(std::istream& file, std::vector<CString>& lines, CString& error);

// The index of the first line at or after first for which match is true;
// -1 when there is none.
template <class Match> int nFindLine(const std::vector<CString>& lines, int first, Match match)
{
    for (int i = first < 0 ? 0 : first; i < static_cast<int>(lines.size()); ++i)
        if (match(lines[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// True when text contains word, compared without regard to case (ASCII).
bool bContainsNoCase(const CString& text, const char* word);

// The lines of a section: after the first line that holds marker (as
// written), up to the next line that holds one of the other two section
// markers (any case) or the end. False when no line holds the marker.
bool bFindSection(const std::vector<CString>& lines, const char* marker, int& first, int& end);

// Checked number conversion: the whole text must be one finite number
// (blanks around it allowed, '.' decimals, an optional sign and exponent);
// the value is stored only on success. A float must lie within the float
// range, an int within the int range and have no fraction or exponent.
bool bParseDouble(const CString& text, double& value);
bool bParseFloat(const CString& text, float& value);
bool bParseInt(const CString& text, int& value);

// The separator character of a "Delimiter" word ("COMMA", "TAB", "SPACE",
// "SEMICOLON", any case); false for another word.
bool bGetDelimiterChar(const CString& word, char& separator);

// Replaces (or creates) the file at path with bytes: they are written to a
// temporary file in the same folder, flushed to disk and renamed over the
// target, so the old file stays whole when anything fails. An existing
// file's permissions are kept, a new one's follow the umask, and neither is
// writable by others. False, with a text for the user in error and
// the target untouched, on failure.
bool bReplaceFile(const CString& path, const std::string& bytes, CString& error);
} // namespace textfile
