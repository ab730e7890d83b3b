#pragma once
// CCorrectionFile: what a correction text file (".ant", ".cbl", ".usr",
// ".oth", ".txt") holds for one device: a description section with the
// notes, a header of key=value lines (name, make, model, serial number,
// delimiter, both calibration dates, antenna unit, frequency unit and
// frequency scale) and a data section of one point a line, the frequency in
// the file's frequency unit and the amplitude, six decimals each, joined by
// the separator. Every line written ends with CR LF; dates are texts here
// (the device view writes and reads their form).
//
// Read applies what a file says on top of the values held: a section or a
// key that is missing leaves its value as it was, so the caller fills the
// record with what it shows before reading. The file is read bounded (see
// support/TextFile.h) and whole before anything changes.
//
// Neither Write nor Read changes the calling thread's element separator.
// Plain data; any thread.

#include "platform/String.h"
#include "toolwell/Separators.h"
#include "units/Units.h"

#include <istream>
#include <string>
#include <vector>

class CCorrectionFile
{
public:
    struct CPoint
    {
        double dFreq = 0.0;
        float fAmp = 0.0f;
    };

    // The keywords of the frequency units: "HZ", "KHZ", "MHZ", "GHZ"; empty
    // for another code.
    static CString sFreqUnitKeyword(int nUnit);

    // The bytes of the file; false (bytes empty) when the separator is not
    // one of the four. Points whose frequency is 0 are left out. Line breaks
    // inside the notes are written as CR LF.
    bool bWrite(SEPARATOR separator, std::string& bytes) const;

    // Reads the file into the record. The description's lines, joined
    // without a separator, become the notes; header keys are matched without
    // regard to case and without trimming, lines whose key or value is empty
    // are skipped; an unknown frequency unit takes the unit read before
    // (MHz at first), an unknown scale word changes nothing. The data lines
    // are split at the separator that "Delimiter" names, else at separator;
    // a line whose first element is empty is skipped, a number that does
    // not read (with '.' decimals) is 0, a missing amplitude 0. False with a
    // text for the user in error, the record unchanged, when the file cannot
    // be read within the bounds.
    bool bRead(std::istream& file, SEPARATOR separator, CString& error);

    CString m_sNotes;
    CString m_sDeviceName;
    CString m_sMake;
    CString m_sModel;
    CString m_sSerialNumber;
    CString m_sLastCalDate;
    CString m_sCalDueDate;
    CString m_sAntennaUnit;
    int m_nFreqUnits = FREQ_MHZ;
    // 0 linear, 1 log; -1 none chosen (written as linear).
    int m_nFreqScale = -1;
    std::vector<CPoint> m_points;
    // Set by bRead when the file has a data section (m_points then holds it).
    bool m_bDataRead = false;
};
