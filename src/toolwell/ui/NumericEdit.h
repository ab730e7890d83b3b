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
// The DDX functions with bounds also refuse, when taking values back, a
// number outside low..high (both allowed) with 11101 "%1 must be from %2 to
// %3" (the bounds shown in the user's locale), captioned and failing the
// exchange as above; a refused value is never written into the member.
//
// No data beyond the two filters; user-interface thread only.

#include "platform/Messages.h"

#include <QLineEdit>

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

    explicit CNumericEdit(QWidget* pParent = nullptr);

    void SetFloatFilter(bool bOn) { m_bFloat = bOn; }
    void SetSignFilter(bool bOn) { m_bSign = bOn; }
    bool GetFloatFilter() const { return m_bFloat; }
    bool GetSignFilter() const { return m_bSign; }
    // Whether a typed character passes the filters.
    bool bAllows(QChar c) const;

    // Shown with 5 significant digits; floating point and sign filters.
    static void DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName);
    // No filters.
    static void DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, unsigned long& value, const char* szName);
    // Sign filter; a short must fit into 16 bits.
    static void DDX(CDataExchange* pDX, int nIDC, short& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, int& value, const char* szName);
    static void DDX(CDataExchange* pDX, int nIDC, long& value, const char* szName);

    static void DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName, double low,
                    double high);
    static void DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName,
                    unsigned int low, unsigned int high);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_bFloat = true;
    bool m_bSign = true;
};
