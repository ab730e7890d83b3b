#pragma once
// The lines of the settings reports that processes give the test report: a
// label from the string tables, ": ", a value and a paragraph end, with the
// values worded the same way in every report (yes or no, automatic, a
// frequency in the application's unit). Plain functions over a rich-text
// document; any thread.

#include "platform/String.h"

class CReceiverState;
class CRichText;

namespace report_lines
{
// The text of string labelId, ": ", value and one paragraph end.
void PutLine(CRichText& text, unsigned int labelId, const CString& value);
// "Yes" or "No".
CString sYesNo(bool yes);
// "Auto" when automatic, else the value.
CString sAutoOr(bool automatic, const CString& value);
// value as "%f", a blank and the text of string unitId.
CString sValueUnit(double value, unsigned int unitId);
// A bandwidth in hertz as kilohertz ("%f", a blank and the unit's name).
CString sKilohertz(double hz);
// A frequency in hertz in the application's frequency unit ("%f", a blank
// and the unit's name); "unspecified" for the no-frequency mark.
CString sFrequency(double hz);
// The "RBW" and "VBW" lines of a receiver state, each "Auto" or in kilohertz.
void PutBandwidths(CRichText& text, const CReceiverState& state);
// The left indent of a report's nesting level, in inches (half an inch a level).
float fIndent(int level);
} // namespace report_lines
