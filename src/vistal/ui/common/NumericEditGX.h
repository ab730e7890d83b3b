#pragma once
// CNumericEditGX: the cell control of the numeric grid cells (frequencies,
// amplitudes, margins, the numeric columns of the signal list). Only number
// characters can be typed or pasted: digits always; with floating point
// also "e", "E", ".", ",", "-" and "+"; with signed alone "-" and "+". On
// leaving the cell a floating-point text must be one number, optionally
// surrounded by blanks and tabs, and a value of 0 counts only when the
// number starts with the digit 0, and a number beyond the range of a float
// (or no finite number, such as "inf" or "nan") is refused; a signed-only
// text may hold one "-", as its first character, and must be a whole
// number that fits an int. A refused text keeps the
// cell in edit.
//
// Numbers are read and shown with the control's own QLocale (the user's,
// taken at construction), group separators refused; the value text the
// grid keeps always has "." decimals. The process's C locale is never
// touched.
//
// Data: the two flags and the locale, fixed at construction.
// User-interface thread only.

#include "vistal/ui/common/GridControl.h"

#include <QLocale>

class CNumericEditGX : public CGridControl
{
public:
    CNumericEditGX(int nID, bool bFloatingPoint, bool bSigned);

    bool ValidateString(const QString& text) const override;
    bool OnValidate(const QString& text) const override;
    QString EditText(const QString& value) const override;
    QString ValueText(const QString& text) const override;

    bool bFloatingPoint() const { return m_bFloatingPoint; }
    bool bSigned() const { return m_bSigned; }

protected:
    // Reads a number in the control's locale; see the class comment.
    bool SimpleFloatParse(const QString& text, double& value) const;

private:
    bool m_bFloatingPoint;
    bool m_bSigned;
    QLocale m_locale;
};
