/*
 * Reads and writes a correction file: a text in three sections, namely description notes, a header
 * of key=value lines, and data lines of frequency and amplitude. bRead splits the stream into
 * lines and fills a copy of the object from whichever sections it finds. It assigns the copy only
 * at the end, so a failure while reading the lines leaves the object as it was. bWrite builds the
 * whole text in memory with the chosen separator and names that separator in the header's
 * delimiter entry, which bRead later uses to split the data lines. FREQ_KEYWORDS maps the
 * frequency unit codes to their header words, in both directions.
 */
#include "vistal/CorrectionFile.h"

#include "support/TextFile.h"
#include "widgery/EMCString.h"

namespace
{
struct CUnitKeyword
{
    int nUnit;
    const char* szKeyword;
};
constexpr CUnitKeyword FREQ_KEYWORDS[] = {
    {FREQ_HZ, "HZ"}, {FREQ_KHZ, "KHZ"}, {FREQ_MHZ, "MHZ"}, {FREQ_GHZ, "GHZ"}};

// The notes with every line break (LF, CR LF or a lone CR) as CR LF.
std::string NotesLines(const CString& notes)
{
    std::string out;
    const std::string& text = notes.str();
    // A CR directly followed by LF is consumed as one break. For example, "a\r\nb\rc\n" becomes
    // "a", "b" and "c", each followed by CR LF.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' || text[i] == '\n')
        {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += textfile::LINE_END;
        }
        else
            out += text[i];
    }
    return out;
}

// The numbers of a data line: '.' decimals; what does not read is 0.
double FreqOrZero(const CString& text)
{
    double value = 0.0;
    return textfile::bParseDouble(text, value) ? value : 0.0;
}

float AmpOrZero(const CString& text)
{
    float value = 0.0f;
    return textfile::bParseFloat(text, value) ? value : 0.0f;
}

void ReadHeader(const std::vector<CString>& lines, int first, int end, CCorrectionFile& file,
                CString& delimiter)
{
    CEMCString::SeparatorScope separator('=');
    // unit carries over from line to line. An unknown word after the frequency-unit key gives MHz,
    // or the unit an earlier frequency-unit line set.
    int unit = FREQ_MHZ;
    for (int i = first; i < end; ++i)
    {
        const CEMCString line(lines[static_cast<std::size_t>(i)]);
        const CEMCString key = line.Element(0);
        const CEMCString value = line.Element(1);
        // Blank lines and lines lacking a key or a value are skipped, so an empty entry leaves the
        // field with the value the copy already held.
        if (key.IsEmpty() || value.IsEmpty())
            continue;
        const struct
        {
            const char* szKey;
            CString* pValue;
        } texts[] = {{textfile_keys::KEY_DEVICE_NAME, &file.m_sDeviceName},
                     {textfile_keys::KEY_MAKE, &file.m_sMake},
                     {textfile_keys::KEY_MODEL, &file.m_sModel},
                     {textfile_keys::KEY_SERIAL_NUMBER, &file.m_sSerialNumber},
                     {textfile_keys::KEY_DELIMITER, &delimiter},
                     {textfile_keys::KEY_ANTENNA_UNIT, &file.m_sAntennaUnit},
                     {textfile_keys::KEY_LAST_CALIBRATION_DATE, &file.m_sLastCalDate},
                     {textfile_keys::KEY_CALIBRATION_DUE_DATE, &file.m_sCalDueDate}};
        // The key is compared without regard to case against each text entry. The first match
        // stores the value and ends the search for that line.
        bool matched = false;
        for (const auto& text : texts)
            if (key.CompareNoCase(text.szKey) == 0)
            {
                *text.pValue = value;
                matched = true;
                break;
            }
        if (matched)
            continue;
        if (key.CompareNoCase(textfile_keys::KEY_FREQUENCY_UNIT) == 0)
        {
            for (const CUnitKeyword& keyword : FREQ_KEYWORDS)
                if (value.CompareNoCase(keyword.szKeyword) == 0)
                    unit = keyword.nUnit;
            file.m_nFreqUnits = unit;
        }
        else if (key.CompareNoCase(textfile_keys::KEY_FREQUENCY_INTERPOLATION) == 0)
        {
            // Any word other than the log or lin keywords leaves m_nFreqScale unchanged.
            if (value.CompareNoCase(textfile_keys::VALUE_LOG) == 0)
                file.m_nFreqScale = 1;
            else if (value.CompareNoCase(textfile_keys::VALUE_LIN) == 0)
                file.m_nFreqScale = 0;
        }
    }
}

std::vector<CCorrectionFile::CPoint> ReadData(const std::vector<CString>& lines, int first, int end,
                                              char separator)
{
    CEMCString::SeparatorScope scope(separator);
    std::vector<CCorrectionFile::CPoint> points;
    for (int i = first; i < end; ++i)
    {
        const CEMCString line(lines[static_cast<std::size_t>(i)]);
        const CEMCString freq = line.Element(0);
        // Blank lines and lines with an empty first element are skipped. A missing amplitude reads
        // as 0.
        if (line.IsEmpty() || freq.IsEmpty())
            continue;
        points.push_back({FreqOrZero(freq), AmpOrZero(line.Element(1))});
    }
    return points;
}
} // namespace

CString CCorrectionFile::sFreqUnitKeyword(int nUnit)
{
    for (const CUnitKeyword& keyword : FREQ_KEYWORDS)
        if (keyword.nUnit == nUnit)
            return keyword.szKeyword;
    // An unknown code gives an empty word, so bWrite writes the unit key with no value. A later
    // bRead skips that entry and keeps the unit it had.
    return CString();
}

bool CCorrectionFile::bWrite(SEPARATOR separator, std::string& bytes) const
{
    bytes.clear();
    const char sep = sGetSeparator(separator);
    // A separator of '\0' means there is none to write; bytes stays empty and the call fails.
    if (sep == '\0')
        return false;
    const char* const end = textfile::LINE_END;
    std::string out;
    auto line = [&](const std::string& text) { out += text + end; };
    auto header = [&](const char* key, const CString& value)
    { line(std::string(key) + '=' + value.str()); };

    line(textfile_keys::SECTION_DESCRIPTION);
    out += NotesLines(m_sNotes) + end;
    line(textfile_keys::SECTION_HEADER);
    header(textfile_keys::KEY_DEVICE_NAME, m_sDeviceName);
    header(textfile_keys::KEY_MAKE, m_sMake);
    header(textfile_keys::KEY_MODEL, m_sModel);
    header(textfile_keys::KEY_SERIAL_NUMBER, m_sSerialNumber);
    header(textfile_keys::KEY_DELIMITER, sGetDelimiter(separator));
    header(textfile_keys::KEY_LAST_CALIBRATION_DATE, m_sLastCalDate);
    header(textfile_keys::KEY_CALIBRATION_DUE_DATE, m_sCalDueDate);
    header(textfile_keys::KEY_ANTENNA_UNIT, m_sAntennaUnit);
    header(textfile_keys::KEY_FREQUENCY_UNIT, sFreqUnitKeyword(m_nFreqUnits));
    header(textfile_keys::KEY_FREQUENCY_INTERPOLATION,
           m_nFreqScale == 1 ? textfile_keys::VALUE_LOG : textfile_keys::VALUE_LIN);
    line(textfile_keys::SECTION_DATA);
    // %f writes six decimals, so a point at 30 with amplitude 1.5 and separator ',' gives
    // "30.000000,1.500000". Points at frequency 0 are left out.
    for (const CPoint& point : m_points)
        if (point.dFreq != 0.0)
            line(CString::Formatted("%f%c%f", point.dFreq, sep, static_cast<double>(point.fAmp))
                     .str());
    bytes = std::move(out);
    return true;
}

bool CCorrectionFile::bRead(std::istream& file, SEPARATOR separator, CString& error)
{
    std::vector<CString> lines;
    if (!textfile::bReadLines(file, lines, error))
        return false;
    // Working on a copy means header entries and sections the file lacks keep their current
    // values.
    CCorrectionFile read = *this;
    int first = 0;
    int end = 0;
    if (textfile::bFindSection(lines, textfile_keys::SECTION_DESCRIPTION, first, end))
    {
        read.m_sNotes.Empty();
        // The section's lines are joined with nothing between them.
        for (int i = first; i < end; ++i)
            read.m_sNotes += lines[static_cast<std::size_t>(i)];
    }
    CString delimiter;
    if (textfile::bFindSection(lines, textfile_keys::SECTION_HEADER, first, end))
        ReadHeader(lines, first, end, read, delimiter);
    // m_bDataRead records whether a data section exists. Without one, m_points keeps the points
    // the copy already held.
    read.m_bDataRead = textfile::bFindSection(lines, textfile_keys::SECTION_DATA, first, end);
    if (read.m_bDataRead)
    {
        // A word the file does not know reads like no word: the caller's
        // separator, never the header's '='.
        char sep = sGetSeparator(separator);
        if (!delimiter.IsEmpty())
            textfile::bGetDelimiterChar(delimiter, sep);
        // ',' is used when neither the caller nor the header gives a separator.
        if (sep == '\0')
            sep = ',';
        read.m_points = ReadData(lines, first, end, sep);
    }
    *this = std::move(read);
    // error is cleared only on success; on failure it keeps what bReadLines put there.
    error.Empty();
    return true;
}
