#pragma once
// CNumericEdit: an edit box for numbers. Two key filters, both on after
// construction: floating point lets "e", "E", "." and "," (and the user's
// decimal mark) pass; sign lets "-" and "+" pass (floating point does too).
// Digits, backspace and control keys always pass; every other character
// typed is dropped. Pressing Enter first sends WM_NUMERIC_EDIT_ENTER plus the
// box's control id to its owner (both parameters 0), then goes on to the
// dialog.
//
// The DDX functions exchange a value with the box of a control id: shown and
// read in the user's locale (QLocale; the process's C locale is never
// touched). Reading takes at most the first 31 characters; blanks and tabs
// may surround the number and nothing else; a value of 0 counts only when
// the number starts with the digit 0; an unsigned value refuses a sign "-".
// A bad value shows 4819 "%1 must be a number" (4820 "%1 must be a positive
// number" for unsigned values) with the field's name, captioned 4818
// "Validation Message", through the user messages, and fails the exchange.
// Each DDX sets the box's filters for its type.
//
// A double is shown with five significant digits, or with at most the
// decimals of its form (trailing zeros dropped), written out in full rather
// than in exponent form unless that would not fit the characters read back.
//
// The DDX functions with bounds also refuse, when taking values back, a
// number outside low..high (both allowed) with 11101 "%1 must be from %2 to
// %3": the bounds written as the box shows numbers (rounded inwards, so
// that both may be typed as shown) and followed by the form's unit when it
// has one; captioned and failing the exchange as above; a refused value is
// never written into the member.
//
// The DDX functions of a frequency or a level typed in a unit also refuse,
// with 4819, a number that its conversion to the unit the program keeps
// (Hz, dBm) would make infinite, or a level that cannot be shown in every
// amplitude unit; a positive whole number refuses 0 with 4820.
//
// No data beyond the two filters; user-interface thread only.

#include "platform/Messages.h"
#include "units/Units.h"

#include <QLineEdit>

#include <optional>

class CDataExchange;

class CNumericEdit : public QLineEdit
{
public:
    // Characters read from the box.
    static constexpr int MAX_READ_CHARS = 31;
    // String ids of the validation texts.
    static constexpr unsigned int IDS_NOT_A_NUMBER = 4819;
    static constexpr unsigned int IDS_NOT_POSITIVE = 4820;
    static constexpr unsigned int IDS_OUT_OF_RANGE = 11101;
    // The form of a box that shows five significant digits.
    static constexpr int FIVE_DIGITS = -1;

    // How a box writes a double: five significant digits or at most
    // nDecimals decimals; the unit the value is typed in, shown after the
    // range in the range message (none when empty).
    struct Form
    {
        int nDecimals = FIVE_DIGITS;
        QString sUnit;
    };

    explicit CNumericEdit(QWidget* pParent = nullptr);

    void SetFloatFilter(bool bOn) { m_bFloat = bOn; }
    void SetSignFilter(bool bOn) { m_bSign = bOn; }
    bool GetFloatFilter() const { return m_bFloat; }
    bool GetSignFilter() const { return m_bSign; }
    // Whether a typed character passes the filters.
    bool bAllows(QChar c) const;

    // A double as a box of that many decimals (or FIVE_DIGITS) shows it.
    static QString sShow(double value, int nDecimals = FIVE_DIGITS);
    // The number a box's text stands for, read as the DDX functions read a
    // double; none for text they refuse.
    static std::optional<double> ReadDouble(const QLineEdit& edit);

    // Shown with 5 significant digits; floating point and sign filters.
    static void DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName);
    // No filters.
    static void DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, unsigned long& value, const char* szName);
    // Sign filter; a short must fit into 16 bits.
    static void DDX(CDataExchange* pDX, int nIDC, short& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, int& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, long& value, const char* szName);

    // Five significant digits, no unit.
    static void DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName, double low,
                    double high);
    static void DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName, double low,
                    double high, const Form& form);
    static void DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName,
                    unsigned int low, unsigned int high);

    // A frequency typed in unit; a level typed in unit (five significant
    // digits); a whole number of at least 1.
    static void DDXFreq(CDataExchange* pDX, int nIDC, double& value, const char* szName,
                        FREQUNITS unit);
    static void DDXLevel(CDataExchange* pDX, int nIDC, double& value, const char* szName,
                         AMPUNITS unit);
    static void DDXPositive(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_bFloat = true;
    bool m_bSign = true;
};
