/*
 * Reads and writes a limit line as a text file with a description, a header of key=value entries,
 * and data rows of four numbers per segment. Export builds the whole text in memory first, so the
 * target file is replaced only when that text was produced. Import reads all lines, parses each
 * section it finds into a CLimitFileContents and applies the result to the line only after every
 * section parsed. A parse failure leaves through a thrown CFileError and leaves the line
 * unchanged. Header values decide how the data rows are split, so the header is parsed before the
 * data.
 */
#include "support/LimitLineFile.h"

#include "support/Folder.h"
#include "support/LimitLine.h"
#include "support/TextFile.h"
#include "toolwell/AppAccess.h"
#include "toolwell/AppOptions.h"
#include "toolwell/UnitNames.h"
#include "widgery/EMCString.h"

#include <optional>
#include <sstream>
#include <vector>

namespace
{
// The scale of "LOG" or "LIN" (any case); nothing for another word.
std::optional<INTERPOLATION> ScaleOfWord(const CString& word)
{
    // The comparison ignores case. An unknown word gives nullopt, and ReadHeader then keeps the
    // line's own scale.
    if (word.CompareNoCase(textfile_keys::VALUE_LOG) == 0)
        return INTERPOLATION_LOG;
    if (word.CompareNoCase(textfile_keys::VALUE_LIN) == 0)
        return INTERPOLATION_LINEAR;
    return std::nullopt;
}

// A file that cannot be imported, with the reason for the user.
struct CFileError
{
    CString sText;
};

struct CSegmentValues
{
    double dStartFreq;
    float fStartAmp;
    double dStopFreq;
    float fStopAmp;
};

// Everything a file says, read and checked before the line is changed.
struct CLimitFileContents
{
    // An empty optional means the file did not give that value, and Apply keeps the line's own. An
    // engaged segments vector, even an empty one, replaces all segments.
    std::optional<CString> notes;
    bool bHeader = false;
    std::optional<CString> name;
    std::optional<int> margin;
    std::optional<FREQUNITS> freqUnits;
    std::optional<AMPUNITS> ampUnits;
    std::optional<INTERPOLATION> freqScale;
    std::optional<INTERPOLATION> ampScale;
    std::optional<CString> delimiter;
    std::optional<std::vector<CSegmentValues>> segments;
};

CString LineError(int index, const CString& what)
{
    return CString::Formatted("Line %d: %s", index + 1, what);
}

void ReadHeader(const std::vector<CString>& lines, int first, int end, CLimitFileContents& contents)
{
    // Element splits at '=' while this scope object lives.
    CEMCString::SeparatorScope separator('=');
    contents.bHeader = true;
    for (int i = first; i < end; ++i)
    {
        const CEMCString line(lines[static_cast<std::size_t>(i)]);
        const CEMCString key = line.Element(0);
        const CEMCString value = line.Element(1);
        // Lines without both a key and a value are skipped, and unknown keys are ignored. A
        // repeated key overwrites the earlier value.
        if (key.IsEmpty() || value.IsEmpty())
            continue;
        if (key.CompareNoCase(textfile_keys::KEY_LIMIT_LINE_NAME) == 0)
            contents.name = value;
        else if (key.CompareNoCase(textfile_keys::KEY_MARGIN) == 0)
        {
            int margin = 0;
            // Among header keys, only the margin can fail the import; unit words are taken from
            // eGetFreqUnitEnu and eGetAmpUnitEnu without a check here.
            if (!textfile::bParseInt(value, margin))
                throw CFileError{
                    LineError(i, "the margin \"" + value + "\" is not a whole number.")};
            contents.margin = margin;
        }
        else if (key.CompareNoCase(textfile_keys::KEY_DELIMITER) == 0)
            contents.delimiter = value;
        else if (key.CompareNoCase(textfile_keys::KEY_FREQUENCY_UNIT) == 0)
            contents.freqUnits = eGetFreqUnitEnu(value);
        else if (key.CompareNoCase(textfile_keys::KEY_AMPLITUDE_UNIT) == 0)
            contents.ampUnits = eGetAmpUnitEnu(value);
        else if (key.CompareNoCase(textfile_keys::KEY_FREQUENCY_INTERPOLATION) == 0)
        {
            if (auto scale = ScaleOfWord(value))
                contents.freqScale = scale;
        }
        else if (key.CompareNoCase(textfile_keys::KEY_AMPLITUDE_INTERPOLATION) == 0)
        {
            if (auto scale = ScaleOfWord(value))
                contents.ampScale = scale;
        }
    }
}

// The separator of the data rows: the "Delimiter" word's, the application's
// option without one, '=' (the header's) for an unknown word.
char DataSeparator(const CLimitFileContents& contents)
{
    if (!contents.delimiter)
    {
        IApplication* app = pGetApp();
        const int option = app ? app->GetOptions().m_eSeparator : CAppOptions().m_eSeparator;
        const char separator = sGetSeparator(option);
        // When the application's option maps to no character, the separator of default options is
        // used instead.
        return separator ? separator : sGetSeparator(CAppOptions().m_eSeparator);
    }
    char separator = '=';
    textfile::bGetDelimiterChar(*contents.delimiter, separator);
    return separator;
}

void ReadData(const std::vector<CString>& lines, int first, int end, CLimitFileContents& contents)
{
    // Element splits each data row at the chosen separator while this scope object lives.
    CEMCString::SeparatorScope separator(DataSeparator(contents));
    std::vector<CSegmentValues> segments;
    for (int i = first; i < end; ++i)
    {
        const CEMCString line(lines[static_cast<std::size_t>(i)]);
        // Blank rows are skipped. Every other row must give four numbers, and fields after the
        // fourth are not read.
        if (line.IsBlank())
            continue;
        double freqs[2] = {0.0, 0.0};
        float amps[2] = {0.0f, 0.0f};
        for (int field = 0; field < 4; ++field)
        {
            const CEMCString text = line.Element(field);
            // Even fields are frequencies and odd fields amplitudes: field 0 is the start
            // frequency, 1 the start amplitude, 2 the stop frequency and 3 the stop amplitude.
            const bool ok = field % 2 == 0 ? textfile::bParseDouble(text, freqs[field / 2])
                                           : textfile::bParseFloat(text, amps[field / 2]);
            if (!ok)
                throw CFileError{LineError(
                    i, CString::Formatted("field %d (\"%s\") is not a number.", field + 1, text))};
        }
        segments.push_back({freqs[0], amps[0], freqs[1], amps[1]});
    }
    // A data section with no rows still yields an engaged empty vector, so Apply then removes all
    // segments.
    contents.segments = std::move(segments);
}

// The name a line takes from the file: "^" becomes a blank (it joins the
// names of a path); inside a folder, a name that no other node there has.
CString NameForLine(CLimitLine& line, CString name)
{
    name.Replace('^', ' ');
    if (CFolder* folder = dynamic_cast<CFolder*>(line.pGetParent()))
        return folder->sCreateUniqueName(name, CString());
    return name;
}

void Apply(CLimitLine& line, const CLimitFileContents& contents)
{
    // The setters consult the line's change gate, so a refused value is skipped while the import
    // still reports success.
    if (contents.notes)
        line.SetNotes(*contents.notes);
    // A blank name in the file, or an empty result from NameForLine, leaves the line's name as it
    // was.
    if (contents.name && !CEMCString(*contents.name).IsBlank())
    {
        const CString name = NameForLine(line, *contents.name);
        if (!name.IsEmpty())
            line.SetName(name);
    }
    if (contents.margin)
        line.SetMargin(*contents.margin);
    if (contents.freqUnits)
        line.SetFreqUnits(*contents.freqUnits);
    if (contents.ampUnits)
        line.SetAmpUnits(*contents.ampUnits);
    if (contents.freqScale)
        line.SetFreqScale(*contents.freqScale);
    if (contents.ampScale)
        line.SetAmpScale(*contents.ampScale);
    if (contents.segments)
    {
        // Rows with a start frequency that is already held are dropped by Insert, so the first
        // such row is kept.
        line.DeleteAll();
        for (const CSegmentValues& s : *contents.segments)
            line.Insert(CSegment(s.dStartFreq, s.fStartAmp, s.dStopFreq, s.fStopAmp, true));
    }
}

CString ScaleWord(INTERPOLATION scale)
{
    // Every scale other than Log is written as the Lin word.
    return scale == INTERPOLATION_LOG ? textfile_keys::VALUE_LOG : textfile_keys::VALUE_LIN;
}
} // namespace

bool ExportLimitLine(const CLimitLine& line, std::ostream& file, SEPARATOR separator)
{
    const char sep = sGetSeparator(separator);
    // A separator with no character fails before anything is written.
    if (sep == '\0')
        return false;
    const char* const end = textfile::LINE_END;
    auto header = [&](const char* key, const CString& value)
    { file << key << '=' << value.str() << end; };

    file << textfile_keys::SECTION_DESCRIPTION << end;
    file << line.sGetNotes().str() << end;
    file << textfile_keys::SECTION_HEADER << end;
    header(textfile_keys::KEY_LIMIT_LINE_NAME, line.sGetName());
    header(textfile_keys::KEY_FREQUENCY_UNIT, sGetFreqUnitEnu(line.eGetFreqUnits()));
    header(textfile_keys::KEY_AMPLITUDE_UNIT, sGetAmpUnitEnu(line.eGetAmpUnits()));
    header(textfile_keys::KEY_FREQUENCY_INTERPOLATION, ScaleWord(line.eGetFreqScale()));
    header(textfile_keys::KEY_AMPLITUDE_INTERPOLATION, ScaleWord(line.eGetAmpScale()));
    header(textfile_keys::KEY_MARGIN, CString::Formatted("%d", line.nGetMargin()));
    header(textfile_keys::KEY_DELIMITER, sGetDelimiter(separator));
    header(textfile_keys::KEY_DOMAIN, textfile_keys::VALUE_FREQUENCY);
    header(textfile_keys::KEY_MODE, textfile_keys::VALUE_FIXED);
    header(textfile_keys::KEY_TYPE, textfile_keys::VALUE_UPPER);
    file << textfile_keys::SECTION_DATA << end;
    // %f writes six decimals, so finer values are rounded. The float amplitudes are cast to double
    // to match %f.
    for (const CSegment& segment : line.GetSegments())
        file << CString::Formatted("%f%c%f%c%f%c%f", segment.dGetStartFreq(), sep,
                                   static_cast<double>(segment.fGetStartAmp()), sep,
                                   segment.dGetStopFreq(), sep,
                                   static_cast<double>(segment.fGetStopAmp()))
                    .str()
             << end;
    file.flush();
    return file.good();
}

bool ExportLimitLineFile(const CLimitLine& line, const CString& path, SEPARATOR separator,
                         CString* error)
{
    CString message;
    std::ostringstream text;
    // Writing to memory first means a separator failure never touches the file. *error receives
    // the message of whichever step set it.
    bool ok = ExportLimitLine(line, text, separator);
    if (!ok)
        message = "The limit line cannot be written with this separator.";
    else
        ok = textfile::bReplaceFile(path, text.str(), message);
    if (error)
        *error = message;
    return ok;
}

bool ImportLimitLine(CLimitLine& line, std::istream& file, CString* error)
{
    CString message;
    std::vector<CString> lines;
    // A read failure is reported before any parsing starts.
    if (!textfile::bReadLines(file, lines, message))
    {
        if (error)
            *error = message;
        return false;
    }

    CLimitFileContents contents;
    bool anySection = false;
    try
    {
        int first = 0;
        int end = 0;
        // Description lines are joined with no line breaks between them.
        if (textfile::bFindSection(lines, textfile_keys::SECTION_DESCRIPTION, first, end))
        {
            anySection = true;
            CString notes;
            for (int i = first; i < end; ++i)
                notes += lines[static_cast<std::size_t>(i)];
            contents.notes = notes;
        }
        // The header must be parsed before the data, because DataSeparator reads the delimiter the
        // header gave.
        if (textfile::bFindSection(lines, textfile_keys::SECTION_HEADER, first, end))
        {
            anySection = true;
            ReadHeader(lines, first, end, contents);
        }
        if (textfile::bFindSection(lines, textfile_keys::SECTION_DATA, first, end))
        {
            anySection = true;
            ReadData(lines, first, end, contents);
        }
    }
    catch (const CFileError& failure)
    {
        if (error)
            *error = failure.sText;
        return false;
    }
    // A file with no known section fails without changing the line, and empty and unrelated files
    // get different messages.
    if (!anySection)
    {
        if (error)
            *error = lines.empty() ? CString("The file is empty.")
                                   : CString("The file is not a limit-line file: it has none of "
                                             "the sections [DESCRIPTION], [HEADER] and [DATA].");
        return false;
    }
    // The line is changed only here, after every section parsed, and the error text is cleared on
    // success.
    Apply(line, contents);
    if (error)
        error->Empty();
    return true;
}
