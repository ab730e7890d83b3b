#pragma once
// The signal-list text file and the ambient-list text file.
//
// A signal-list file has a header section naming the file's units and the
// order of the columns, and a data section of one signal a line. Keywords
// and column names are texts of the selected language; the separator of the
// columns is the user's import/export separator, which the file does not
// record, so a file is read with the separator it was written with. Every
// line ends with CR LF.
//
//   [HEADER]
//   Frequency=Hz
//   Amplitude=dBm
//   Column Order=Frequency,Freq Uncert,Peak,QP,Avg,A - B,Cable Correction,...
//   [DATA]
//   30000000.000,--,42.5,...
//
// The sixteen columns, in the order written: Frequency, Freq Uncert (Hz,
// three decimals), Peak, QP, Avg, A - B (dBm, one decimal), Cable
// Correction, Transducer Correction (dB, one decimal), RBW, VBW (Hz, "%f"),
// Tower, Table (integers), Polarity ("Horz", "Vert", empty for none), Trace
// Name, Date/Time ("YYYY-MM-DDThh:mm:ss"; read also with a blank for the
// 'T', as a date alone, or in the user's locale form), Comment. A number
// without value
// is written "--". A separator, CR or LF inside a text field is written as
// a blank (a separating blank as "_"), so that every signal stays one line
// of the right columns; for the same reason the column names are written
// with "_" for their blanks when the blank separates the columns.
//
// The ambient-list file is "Ambient List", the units and the three column
// names Frequency, Freq Uncert and Peak, each line's parts joined by the
// separator, then one line a signal with those three values ("%f" or "--").
//
// None of the functions changes the calling thread's element separator.

#include "platform/String.h"
#include "toolwell/Separators.h"
#include "units/Units.h"
#include "widgery/EMCString.h"

#include <istream>
#include <ostream>

class CSignal;
class CSignalList;

// One data line of a signal with the separator character.
CString FormatSignal(const CSignal& signal, char separator);
// One data line of the ambient-list file.
CString FormatAmbientSignal(const CSignal& signal, char separator);

// Fills the signal from one data line split at separator. columnOrder holds
// the names of the line's columns joined by separator; a column whose name
// is missing there keeps the signal's value (the comment is never read).
// Frequencies are converted from freqUnits to Hz, amplitudes from ampUnits
// to dBm. False, with a text for the user in error and the signal in an
// unspecified state, when a number or position is not readable. A date that
// is not readable is taken as now, and note (when given) receives its text.
bool ImportSignal(const CEMCString& columnOrder, const CEMCString& line, char separator,
                  FREQUNITS freqUnits, AMPUNITS ampUnits, CSignal& signal, CString& error,
                  CString* note = nullptr);

// Writes the signal-list file of the list's signals, in frequency order.
// False when the separator is not one of the four or the stream fails (what
// was written stays).
bool ExportSignalList(const CSignalList& list, std::ostream& file, SEPARATOR separator);
// Writes the file to path, replacing an existing file only once the whole
// new file is written. False with a text for the user in error on failure.
bool ExportSignalListFile(const CSignalList& list, const CString& path, SEPARATOR separator,
                          CString* error = nullptr);

// Reads a signal-list file written with separator and inserts every signal
// into the list (each marked against the list, its views told). The file is
// read and checked whole first: a file that cannot be read, exceeds the
// bounds of textfile::bReadLines, has no data section, or holds a value that
// is not readable inserts nothing and gives false with a text for the user
// in error (naming the line of the file). A file without a header section
// is read in the default column order, in Hz and dBm. A date that is not
// readable is taken as now: the signals are inserted, and warning (when
// given) names the lines for the user; it is empty when every date read.
bool ImportSignalList(CSignalList& list, std::istream& file, SEPARATOR separator,
                      CString* error = nullptr, CString* warning = nullptr);

// Writes the ambient-list file of every signal of the list (ambient or not).
bool ExportAmbients(const CSignalList& list, std::ostream& file, SEPARATOR separator);
// Ambient-list files are not read back: does nothing.
void ImportAmbients(CSignalList& list, std::istream& file, SEPARATOR separator);
