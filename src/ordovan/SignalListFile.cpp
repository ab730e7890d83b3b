/*
 * Reads and writes signal lists as separated text files: a header section of key=value lines
 * (frequency unit, amplitude unit, column order), then a data section with one signal per line.
 * Export takes clones of the list's signals, formats each line through FormatSignal or
 * FormatAmbientSignal, and builds the whole text in memory before anything reaches disk. Import
 * reads every line first, finds the two section markers, and parses each data line into a new
 * CSignal with ImportSignal. Signals go into the list only after every line has parsed, so a bad
 * line changes nothing. Columns are matched by their names from the column order, not by their
 * position.
 */
#include "ordovan/SignalListFile.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/ResourceStrings.h"
#include "support/TextFile.h"
#include "toolwell/UnitNames.h"
#include "units/NoValueMarks.h"
#include "units/UnitsChecked.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
// Texts of the file.
enum : unsigned int
{
    TEXT_HEADER = 1227,
    TEXT_DATA = 1228,
    TEXT_COLUMN_ORDER = 1229,
    TEXT_NO_VALUE = 1212,
    TEXT_AMBIENT_LIST = 1217,
    TEXT_FREQUENCY = 1528,
    TEXT_AMPLITUDE = 1529,
    TEXT_HORZ = POLARITY_HORZ,
    TEXT_VERT = POLARITY_VERT
};

// The list-column texts of the sixteen columns, in the order written.
enum : unsigned int
{
    FILE_COL_FREQUENCY = 688,
    FILE_COL_FREQ_UNCERT = 692,
    FILE_COL_PEAK = 689,
    FILE_COL_QP = 690,
    FILE_COL_AVG = 691,
    FILE_COL_A_B = 704,
    FILE_COL_CABLE = 926,
    FILE_COL_TRANSDUCER = 925,
    FILE_COL_RBW = 697,
    FILE_COL_VBW = 698,
    FILE_COL_TOWER = 701,
    FILE_COL_TABLE = 702,
    FILE_COL_POLARITY = 703,
    FILE_COL_TRACE_NAME = 695,
    FILE_COL_DATE_TIME = 694,
    FILE_COL_COMMENT = 696
};
// ImportSignal looks up each column by its name in the file's column order. This array therefore
// only sets the order that export writes, and the order import assumes when the header gives none.
constexpr unsigned int COLUMNS[] = {
    FILE_COL_FREQUENCY, FILE_COL_FREQ_UNCERT, FILE_COL_PEAK,      FILE_COL_QP,
    FILE_COL_AVG,       FILE_COL_A_B,         FILE_COL_CABLE,     FILE_COL_TRANSDUCER,
    FILE_COL_RBW,       FILE_COL_VBW,         FILE_COL_TOWER,     FILE_COL_TABLE,
    FILE_COL_POLARITY,  FILE_COL_TRACE_NAME,  FILE_COL_DATE_TIME, FILE_COL_COMMENT};

// Date and time as written and read.
constexpr const char* DATE_TIME_FORMAT = "%Y-%m-%dT%H:%M:%S";

// A resource that is missing gives an empty string.
CString Text(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}

// Puts the separator only between the parts, so a single part comes back unchanged and an empty
// vector gives an empty string.
CString Join(const std::vector<CString>& parts, char separator)
{
    CString joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}

// The name of a column in a file with that separator: blanks of the name
// are written as "_" when the blank separates the columns.
CEMCString ColumnName(unsigned int column, char separator)
{
    // The same name is built on export and on import. A blank-separated column-order line
    // therefore still splits into one element per column, and ElementIndex finds each name.
    CEMCString name = CSignal::sGetListRes(column);
    if (separator == ' ')
        name.CString::Replace(' ', '_');
    return name;
}

CString DefaultColumnOrder(char separator)
{
    std::vector<CString> names;
    for (unsigned int id : COLUMNS)
        names.push_back(ColumnName(id, separator));
    return Join(names, separator);
}

// A text field that cannot break the line into other columns or lines: the
// separator becomes a blank (an underscore when the blank separates).
CString TextField(CString text, char separator)
{
    // Without this, a line break in a comment would start a new data line, and a separator inside
    // a name would shift every later column of the line.
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    text.Replace(separator, separator == ' ' ? '_' : ' ');
    return text;
}

// A value that is no finite number (one an older test may hold) has no
// value: the file never holds a number its import refuses.
CString Amp(float value, int decimals)
{
    // NOVAL is tested before finiteness, so both the marker and a NaN or infinity are written as
    // the no-value text that import reads back as NOVAL.
    if (value == NOVAL || !std::isfinite(value))
        return Text(TEXT_NO_VALUE);
    return CString::Formatted("%.*f", decimals, static_cast<double>(value));
}

CString Hz(double value, bool hasValue, const char* format)
{
    // hasValue carries the marker test of the caller, because frequencies use NOFREQ while widths
    // and uncertainties use NOVAL.
    return hasValue && std::isfinite(value) ? CString::Formatted(format, value)
                                            : Text(TEXT_NO_VALUE);
}

bool WriteLine(std::ostream& file, const CString& line)
{
    // Returns the state after the write, so callers can chain lines with && and stop at the first
    // failure.
    file << line.str() << textfile::LINE_END;
    return file.good();
}

// The lines of a signal list, the whole list's in one copy.
std::vector<std::unique_ptr<CSignal>> CopySignals(const CSignalList& list)
{
    // The file is written from these clones, not from the list's own signals. The unique_ptrs free
    // the clones when the caller's loop ends.
    std::vector<CSignal*> copies;
    list.GetSignalListCopy(copies);
    std::vector<std::unique_ptr<CSignal>> owned;
    owned.reserve(copies.size());
    for (CSignal* signal : copies)
        owned.emplace_back(signal);
    return owned;
}

// The line trimmed of blanks, compared without regard to case.
bool bIsMarker(const CString& line, const CString& marker)
{
    CString text(line);
    text.TrimLeft();
    text.TrimRight();
    // An empty marker never matches, so a resource that is missing cannot turn every blank line
    // into a section marker.
    return !marker.IsEmpty() && text.CompareNoCase(marker) == 0;
}

// Reading one value of a data line.
struct CField
{
    CEMCString sText;
    bool bNone; // empty or "--"
};

// The lines an import's warning names one by one; further ones are counted.
constexpr int MAX_NOTES_LISTED = 10;
// "Line %1: the %2 value "%3" is not a date; the time of the import is
// taken." and "%1 more lines like these."
constexpr unsigned int IDS_NOT_A_DATE = 11070;
constexpr unsigned int IDS_MORE_LINES = 11071;
// What is wrong with a value: "the %1 value "%2" is not a number.", "... is
// out of range." and "... is not a position from 0 to 65535."
constexpr unsigned int IDS_NOT_A_NUMBER = 11200;
constexpr unsigned int IDS_OUT_OF_RANGE = 11201;
constexpr unsigned int IDS_NOT_A_POSITION = 11202;
// "Line %1: %2", the line of the file and what is wrong with it.
constexpr unsigned int IDS_LINE = 11203;
constexpr unsigned int IDS_CANNOT_WRITE_SEPARATOR = 11204;
constexpr unsigned int IDS_UNKNOWN_SEPARATOR = 11205;
constexpr unsigned int IDS_FILE_EMPTY = 11206;
// "The file is not a signal-list file: it has no %1 section."
constexpr unsigned int IDS_NO_DATA_SECTION = 11207;

// A text of the table with %1 replaced and then %2, so that a mark inside
// the file's own text (given last) is never replaced.
CString Text(unsigned int id, const CString& first, const CString& second = CString())
{
    CString text = Text(id);
    text.Replace("%1", first.c_str());
    text.Replace("%2", second.c_str());
    return text;
}

CString BadValue(unsigned int id, unsigned int column, const CString& text)
{
    return Text(id, CSignal::sGetListRes(column), text);
}
} // namespace

CString FormatSignal(const CSignal& signal, char separator)
{
    // Levels take the decimals of dBm, and cable and transducer corrections take those of dB.
    // These are the units in which the file states its values.
    const int ampDecimals = nGetAmpPrecision(AMP_DBM);
    const int dbDecimals = nGetAmpPrecision(AMP_DB);
    // Any other polarity stays an empty field. Import reads an empty field back as POLARITY_NONE.
    CString polarity;
    if (signal.eGetPolarity() == POLARITY_HORZ)
        polarity = Text(TEXT_HORZ);
    else if (signal.eGetPolarity() == POLARITY_VERT)
        polarity = Text(TEXT_VERT);
    const std::vector<CString> fields = {
        Hz(signal.dGetFreq(), signal.dGetFreq() != NOFREQ, "%.3f"),
        Hz(signal.fGetFreqUncertainty(), signal.fGetFreqUncertainty() != NOVAL, "%.3f"),
        Amp(signal.fGetPeakAmp(), ampDecimals),
        Amp(signal.fGetQPAmp(), ampDecimals),
        Amp(signal.fGetAvgAmp(), ampDecimals),
        Amp(signal.fGetABAmp(), ampDecimals),
        Amp(signal.fGetCableCorrection(), dbDecimals),
        Amp(signal.fGetTransducerCorrection(), dbDecimals),
        Hz(signal.fGetRBW(), signal.fGetRBW() != NOVAL, "%f"),
        Hz(signal.fGetVBW(), signal.fGetVBW() != NOVAL, "%f"),
        CString::Formatted("%d", static_cast<int>(signal.nGetTower())),
        CString::Formatted("%d", static_cast<int>(signal.nGetTable())),
        polarity,
        TextField(signal.sGetTraceName(), separator),
        signal.GetDateTime().Format(DATE_TIME_FORMAT),
        TextField(signal.sGetComment(), separator),
    };
    return Join(fields, separator);
}

CString FormatAmbientSignal(const CSignal& signal, char separator)
{
    return Join({Hz(signal.dGetFreq(), signal.dGetFreq() != NOFREQ, "%f"),
                 Hz(signal.fGetFreqUncertainty(), signal.fGetFreqUncertainty() != NOVAL, "%f"),
                 Hz(signal.fGetPeakAmp(), signal.fGetPeakAmp() != NOVAL, "%f")},
                separator);
}

// Fills only the columns present in columnOrder and leaves the other fields of signal as they
// were. It returns false with error set at the first value that fails, after earlier fields may
// already have been set. note receives the text of a date that could not be read.
bool ImportSignal(const CEMCString& columnOrder, const CEMCString& line, char separator,
                  FREQUNITS freqUnits, AMPUNITS ampUnits, CSignal& signal, CString& error,
                  CString* note)
{
    // Makes Element and ElementIndex split on the file's separator for the rest of this call.
    CEMCString::SeparatorScope scope(separator);
    const CString noValue = Text(TEXT_NO_VALUE);
    // The line's value of a column; false when the column order lacks it.
    auto field = [&](unsigned int column, CField& value)
    {
        const int index = columnOrder.ElementIndex(ColumnName(column, separator));
        if (index < 0)
            return false;
        value.sText = line.Element(index);
        CString trimmed(value.sText);
        trimmed.TrimLeft();
        trimmed.TrimRight();
        // A value counts as none when it is blank after trimming or equals the no-value text,
        // whatever the surrounding blanks.
        value.bNone = trimmed.IsEmpty() || trimmed == noValue;
        return true;
    };
    // A float value; frequencies converted to Hz, amplitudes to dBm.
    enum class Kind
    {
        FREQ,
        AMP,
        PLAIN
    };
    auto number = [&](unsigned int column, Kind kind, float& value)
    {
        CField f;
        if (!field(column, f))
            return true;
        if (f.bNone)
        {
            value = NOVAL;
            return true;
        }
        double parsed = 0.0;
        if (!textfile::bParseDouble(f.sText, parsed))
        {
            error = BadValue(IDS_NOT_A_NUMBER, column, f.sText);
            return false;
        }
        // Checked as a typed value is: a frequency must stay a finite float
        // in Hz, a level one the list can show in every unit.
        std::optional<float> checked;
        // Example: "1e40" in a PLAIN column parses but exceeds the float maximum, so it is
        // reported as out of range. "abc" fails earlier, as not a number.
        if (kind == Kind::FREQ)
            checked = UnitsConvertFreqToFloat(parsed, freqUnits, FREQ_HZ);
        else if (kind == Kind::AMP)
            checked = UnitsConvertAmpChecked(parsed, ampUnits, AMP_DBM);
        else if (std::isfinite(parsed) && std::fabs(parsed) <= std::numeric_limits<float>::max())
            checked = static_cast<float>(parsed);
        if (!checked)
        {
            error = BadValue(IDS_OUT_OF_RANGE, column, f.sText);
            return false;
        }
        value = *checked;
        return true;
    };
    auto position = [&](unsigned int column, unsigned short& value)
    {
        CField f;
        if (!field(column, f))
            return true;
        int parsed = 0;
        // A position with no value is stored as 0, because parsed keeps its initial value. For
        // example, "70000" or "-1" is refused.
        if (!f.bNone && (!textfile::bParseInt(f.sText, parsed) || parsed < 0 || parsed > 65535))
        {
            error = BadValue(IDS_NOT_A_POSITION, column, f.sText);
            return false;
        }
        value = static_cast<unsigned short>(parsed);
        return true;
    };

    CField f;
    if (field(FILE_COL_FREQUENCY, f))
    {
        double freq = 0.0;
        // An empty or no-value frequency is stored as 0.0, not as NOFREQ.
        if (!f.bNone)
        {
            if (!textfile::bParseDouble(f.sText, freq))
            {
                error = BadValue(IDS_NOT_A_NUMBER, FILE_COL_FREQUENCY, f.sText);
                return false;
            }
            // Converted in double precision. Only a non-finite result is refused here, while the
            // other frequency columns must also fit a float.
            freq = UnitsConvertFreq(freq, freqUnits, FREQ_HZ);
            if (!std::isfinite(freq))
            {
                error = BadValue(IDS_OUT_OF_RANGE, FILE_COL_FREQUENCY, f.sText);
                return false;
            }
        }
        signal.SetFreq(freq);
    }
    struct
    {
        unsigned int column;
        Kind kind;
        void (CSignal::*set)(float);
    } const floats[] = {{FILE_COL_FREQ_UNCERT, Kind::FREQ, &CSignal::SetFreqUncertainty},
                        {FILE_COL_PEAK, Kind::AMP, &CSignal::SetPeakAmp},
                        {FILE_COL_QP, Kind::AMP, &CSignal::SetQPAmp},
                        {FILE_COL_AVG, Kind::AMP, &CSignal::SetAvgAmp},
                        {FILE_COL_A_B, Kind::PLAIN, &CSignal::SetABAmp},
                        {FILE_COL_RBW, Kind::FREQ, &CSignal::SetRBW},
                        {FILE_COL_VBW, Kind::FREQ, &CSignal::SetVBW}};
    // Absent columns are skipped before number is called. Otherwise value would stay NOVAL and
    // overwrite the signal's existing field.
    for (const auto& entry : floats)
    {
        CField present;
        if (!field(entry.column, present))
            continue;
        float value = NOVAL;
        if (!number(entry.column, entry.kind, value))
            return false;
        (signal.*entry.set)(value);
    }
    if (field(FILE_COL_DATE_TIME, f))
    {
        // The current time is the fallback both for an empty field, which gives no note, and for
        // unreadable text, which gives a note.
        COleDateTime when = COleDateTime::GetCurrentTime();
        if (!f.bNone && !COleDateTime::bReadExchanged(f.sText, when) && note)
            *note = f.sText;
        signal.SetDateTime(when);
    }
    // Corrections are read as PLAIN numbers, so the file's amplitude unit never converts them.
    for (auto [column, set] : {std::pair{FILE_COL_CABLE, &CSignal::SetCableCorrection},
                               std::pair{FILE_COL_TRANSDUCER, &CSignal::SetTransducerCorrection}})
    {
        CField present;
        if (!field(column, present))
            continue;
        float value = NOVAL;
        if (!number(column, Kind::PLAIN, value))
            return false;
        (signal.*set)(value);
    }
    for (auto [column, set] : {std::pair{FILE_COL_TOWER, &CSignal::SetTower},
                               std::pair{FILE_COL_TABLE, &CSignal::SetTable}})
    {
        CField present;
        if (!field(column, present))
            continue;
        unsigned short value = 0;
        if (!position(column, value))
            return false;
        (signal.*set)(value);
    }
    // A text that matches neither polarity name leaves the signal's polarity unchanged, and no
    // error is reported.
    if (field(FILE_COL_POLARITY, f))
    {
        if (f.bNone)
            signal.SetPolarity(POLARITY_NONE);
        else if (f.sText == Text(TEXT_HORZ))
            signal.SetPolarity(POLARITY_HORZ);
        else if (f.sText == Text(TEXT_VERT))
            signal.SetPolarity(POLARITY_VERT);
    }
    // The trace name is taken untrimmed. Of the text columns, only the trace name is read back.
    if (field(FILE_COL_TRACE_NAME, f))
        signal.SetTraceName(f.sText);
    return true;
}

// Writes the units as Hz and dBm and the default column order, so a file from this function reads
// back with no conversion. It returns false without writing anything when the separator is
// unknown.
bool ExportSignalList(const CSignalList& list, std::ostream& file, SEPARATOR separator)
{
    const char sep = sGetSeparator(separator);
    if (sep == '\0')
        return false;
    bool ok = WriteLine(file, Text(TEXT_HEADER)) &&
              WriteLine(file, Text(TEXT_FREQUENCY) + "=" + Text(FREQ_HZ)) &&
              WriteLine(file, Text(TEXT_AMPLITUDE) + "=" + Text(AMP_DBM)) &&
              WriteLine(file, Text(TEXT_COLUMN_ORDER) + "=" + DefaultColumnOrder(sep)) &&
              WriteLine(file, Text(TEXT_DATA));
    for (const auto& signal : CopySignals(list))
        ok = ok && WriteLine(file, FormatSignal(*signal, sep));
    // The final state is checked after the flush, so a write that failed while buffered still
    // gives false.
    file.flush();
    return ok && file.good();
}

bool ExportSignalListFile(const CSignalList& list, const CString& path, SEPARATOR separator,
                          CString* error)
{
    // The text is built in memory first, so a failed format leaves the file on disk untouched.
    // Only then does bReplaceFile write it.
    CString message;
    std::ostringstream text;
    bool ok = ExportSignalList(list, text, separator);
    if (!ok)
        message = Text(IDS_CANNOT_WRITE_SEPARATOR);
    else
        ok = textfile::bReplaceFile(path, text.str(), message);
    if (error)
        *error = message;
    return ok;
}

// On success error is cleared and warning gets the date notes, which may be empty. On failure only
// error is set, and the list is left as it was.
bool ImportSignalList(CSignalList& list, std::istream& file, SEPARATOR separator, CString* error,
                      CString* warning)
{
    CString message;
    auto fail = [&](const CString& text)
    {
        if (error)
            *error = text;
        return false;
    };
    const char sep = sGetSeparator(separator);
    if (sep == '\0')
        return fail(Text(IDS_UNKNOWN_SEPARATOR));
    std::vector<CString> lines;
    if (!textfile::bReadLines(file, lines, message))
        return fail(message);

    const CString headerMarker = Text(TEXT_HEADER);
    const CString dataMarker = Text(TEXT_DATA);
    CEMCString columnOrder = DefaultColumnOrder(sep);
    int freqUnits = FREQ_HZ;
    int ampUnits = AMP_DBM;

    // The header section is optional. Without it, Hz, dBm and the default column order apply.
    const int header = textfile::nFindLine(
        lines, 0, [&](const CString& line) { return bIsMarker(line, headerMarker); });
    if (header >= 0)
    {
        CEMCString::SeparatorScope scope('=');
        // Header lines are read up to the data marker. Lines without both a key and a value, and
        // keys not recognized, are skipped.
        for (int i = header + 1;
             i < static_cast<int>(lines.size()) && !bIsMarker(lines[std::size_t(i)], dataMarker);
             ++i)
        {
            CEMCString line(lines[std::size_t(i)]);
            line.Trim();
            CEMCString key = line.Element(0);
            CEMCString value = line.Element(1);
            key.Trim();
            value.Trim();
            if (key.IsEmpty() || value.IsEmpty())
                continue;
            if (key.CompareNoCase(Text(TEXT_FREQUENCY)) == 0)
            {
                // Each unit is reset before its lookup, so a repeated key starts again from the
                // default rather than from the value of an earlier line.
                freqUnits = FREQ_HZ;
                GetFreqUnitForStr(value, &freqUnits);
            }
            else if (key.CompareNoCase(Text(TEXT_AMPLITUDE)) == 0)
            {
                ampUnits = AMP_DBM;
                GetAmpUnitForStr(value, &ampUnits);
            }
            else if (key.CompareNoCase(Text(TEXT_COLUMN_ORDER)) == 0)
                columnOrder = value;
        }
    }

    // The data marker is searched for from the first line, not after the header. The first data
    // marker in the file is the one used.
    const int data = textfile::nFindLine(
        lines, 0, [&](const CString& line) { return bIsMarker(line, dataMarker); });
    if (data < 0)
        return fail(lines.empty() ? Text(IDS_FILE_EMPTY) : Text(IDS_NO_DATA_SECTION, dataMarker));
    std::vector<std::unique_ptr<CSignal>> signals;
    CString notes;
    int noteCount = 0;
    // The data section ends at the next header marker or at the end of the file. Blank lines
    // inside it are skipped.
    for (int i = data + 1;
         i < static_cast<int>(lines.size()) && !bIsMarker(lines[std::size_t(i)], headerMarker); ++i)
    {
        CEMCString line(lines[std::size_t(i)]);
        line.Trim();
        if (line.IsEmpty())
            continue;
        auto signal = std::make_unique<CSignal>();
        CString note;
        if (!ImportSignal(columnOrder, line, sep, static_cast<FREQUNITS>(freqUnits),
                          static_cast<AMPUNITS>(ampUnits), *signal, message, &note))
            return fail(Text(IDS_LINE, CString::Formatted("%d", i + 1), message));
        // The count keeps rising past the limit. For example, 13 unreadable dates list 10 lines
        // and then report "3 more lines like these."
        if (!note.IsEmpty() && ++noteCount <= MAX_NOTES_LISTED)
        {
            // The file's text goes in last, so that no mark in it is replaced.
            CString text = Text(IDS_NOT_A_DATE);
            text.Replace("%1", CString::Formatted("%d", i + 1).c_str());
            text.Replace("%2", CSignal::sGetListRes(FILE_COL_DATE_TIME).c_str());
            text.Replace("%3", note.c_str());
            notes += text + "\n";
        }
        signals.push_back(std::move(signal));
    }
    if (noteCount > MAX_NOTES_LISTED)
    {
        CString more = Text(IDS_MORE_LINES);
        more.Replace("%1", CString::Formatted("%d", noteCount - MAX_NOTES_LISTED).c_str());
        notes += more + "\n";
    }
    notes.TrimRight();
    // Each signal goes in separately and with no sender, so each is marked against the list and
    // sent to every view as WM_INSERT_SIGNAL. release hands ownership to the list.
    for (auto& signal : signals)
        list.Insert(signal.release(), nullptr);
    if (error)
        error->Empty();
    if (warning)
        *warning = notes;
    return true;
}

// Writes every signal of the list in three columns, with the units in Hz and dBm. Its unit lines
// join key and unit with the data separator, not with "=".
bool ExportAmbients(const CSignalList& list, std::ostream& file, SEPARATOR separator)
{
    const char sep = sGetSeparator(separator);
    if (sep == '\0')
        return false;
    bool ok = WriteLine(file, Text(TEXT_AMBIENT_LIST)) &&
              WriteLine(file, Text(TEXT_FREQUENCY) + sep + Text(FREQ_HZ)) &&
              WriteLine(file, Text(TEXT_AMPLITUDE) + sep + Text(AMP_DBM)) &&
              WriteLine(file, Join({ColumnName(FILE_COL_FREQUENCY, sep),
                                    ColumnName(FILE_COL_FREQ_UNCERT, sep),
                                    ColumnName(FILE_COL_PEAK, sep)},
                                   sep));
    for (const auto& signal : CopySignals(list))
        ok = ok && WriteLine(file, FormatAmbientSignal(*signal, sep));
    file.flush();
    return ok && file.good();
}

void ImportAmbients(CSignalList&, std::istream&, SEPARATOR) {}
