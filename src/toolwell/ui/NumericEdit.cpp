/*
 * Reads and writes numbers in line edits through a locale with group separators turned off both
 * ways. Integer types go through a template that range-checks against the target type; doubles go
 * through a shared reader that also refuses non-finite values. Range and unit-checked variants
 * exchange into a local copy, apply their extra test and only then assign the member. CNumericEdit
 * itself filters typed characters by its two flags, which each DDX sets for its type, and turns
 * Enter into a notification to its owner before normal handling.
 */
#include "toolwell/ui/NumericEdit.h"

#include "toolwell/ui/ValidationFailure.h"
#include "units/UnitsChecked.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/OwnerTarget.h"

#include <QKeyEvent>
#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
QLocale numberLocale()
{
    QLocale locale;
    // Without group separators 1234 is shown plain, and RejectGroupSeparator makes "1,234"
    // unreadable in a locale that groups with commas.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// The text as read: at most the first 31 characters, without the blanks and
// tabs around the number.
QString readText(const QLineEdit& edit)
{
    // Cut to 31 characters before trimming, so blanks count toward the limit and anything past it
    // is ignored.
    QString text = edit.text().left(CNumericEdit::MAX_READ_CHARS);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    return text.mid(first, last - first);
}

// A value of 0 counts only when the number starts with the digit 0.
bool zeroAllowed(const QString& text, const QLocale& locale)
{
    // Guards against text that reads as 0 without being written as zero, such as "-0".
    return text.startsWith(u'0') || text.startsWith(locale.zeroDigit());
}

void setFilters(QLineEdit* edit, bool bFloat, bool bSign)
{
    // Only a CNumericEdit has filters; a plain QLineEdit in that slot is exchanged unfiltered.
    if (auto* numeric = dynamic_cast<CNumericEdit*>(edit))
    {
        numeric->SetFloatFilter(bFloat);
        numeric->SetSignFilter(bSign);
    }
}

template <class T> void exchangeInteger(CDataExchange* pDX, int nIDC, T& value, const char* szName)
{
    constexpr bool isSigned = std::numeric_limits<T>::is_signed;
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    setFilters(edit, false, isSigned);
    const QLocale locale = numberLocale();
    if (!pDX->m_bSaveAndValidate)
    {
        if constexpr (isSigned)
            edit->setText(locale.toString(static_cast<qlonglong>(value)));
        else
            edit->setText(locale.toString(static_cast<qulonglong>(value)));
        return;
    }
    const unsigned int failure =
        isSigned ? CNumericEdit::IDS_NOT_A_NUMBER : CNumericEdit::IDS_NOT_POSITIVE;
    const QString text = readText(*edit);
    bool ok = false;
    std::optional<T> read;
    if constexpr (isSigned)
    {
        const qlonglong v = locale.toLongLong(text, &ok);
        // The wide read is checked against T's own range, so "40000" fails for a short even though
        // it parses.
        if (ok && v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())
            read = static_cast<T>(v);
    }
    else
    {
        const qulonglong v = locale.toULongLong(text, &ok);
        // A leading minus sign is refused outright, whatever the parse gave.
        if (ok && !text.startsWith(u'-') && !text.startsWith(locale.negativeSign()) &&
            v <= std::numeric_limits<T>::max())
            read = static_cast<T>(v);
    }
    // An empty result, or a zero not written with a leading 0, fails with the id for the type:
    // 4820 for unsigned, 4819 for signed.
    if (!read || (*read == 0 && !zeroAllowed(text, locale)))
        FailValidation(pDX, failure, szName);
    value = *read;
}
// The number a text stands for, read as a box reads a double.
std::optional<double> readDouble(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double read = locale.toDouble(text, &ok);
    // Non-finite results are refused even when the parse reports success.
    if (!ok || !std::isfinite(read) || (read == 0.0 && !zeroAllowed(text, locale)))
        return std::nullopt;
    return read;
}

void exchangeDouble(CDataExchange* pDX, int nIDC, double& value, const char* szName, int nDecimals)
{
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    setFilters(edit, true, true);
    if (!pDX->m_bSaveAndValidate)
    {
        edit->setText(CNumericEdit::sShow(value, nDecimals));
        return;
    }
    const std::optional<double> read = CNumericEdit::ReadDouble(*edit);
    if (!read)
        FailValidation(pDX, CNumericEdit::IDS_NOT_A_NUMBER, szName);
    value = *read;
}

// A bound of a range as a box of that form shows it: when showing rounds it
// out of the range, one step of its last shown digit inwards, so that the
// bound can be typed as the message writes it.
QString shownBound(double bound, int nDecimals, bool bLow)
{
    const QLocale locale = numberLocale();
    // Round-trips the bound through its shown text to see where display rounding moves it.
    const double shown = locale.toDouble(CNumericEdit::sShow(bound, nDecimals));
    if (bLow ? shown >= bound : shown <= bound)
        return CNumericEdit::sShow(shown, nDecimals);
    // With decimals the step is one unit of the last decimal; with five significant digits it is
    // one unit of the fifth digit. For example, a high bound of 123.456 shows as 123.46, which is
    // above the bound, so it becomes 123.45.
    const double step = nDecimals >= 0
                            ? std::pow(10.0, -nDecimals)
                            : std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - 4.0);
    return CNumericEdit::sShow(bLow ? shown + step : shown - step, nDecimals);
}
} // namespace

CNumericEdit::CNumericEdit(QWidget* pParent) : QLineEdit(pParent) {}

QString CNumericEdit::sShow(double value, int nDecimals)
{
    const QLocale locale = numberLocale();
    if (!std::isfinite(value))
        return locale.toString(value, 'g', 5);
    // Rounded in the C locale first, then written out in full in the
    // user's; a rounded zero loses its sign.
    double rounded = nDecimals >= 0 ? QString::number(value, 'f', nDecimals).toDouble()
                                    : QString::number(value, 'g', 5).toDouble();
    // Clears the sign of a rounded -0 (for example -0.001 with two decimals), so it is not shown
    // as "-0".
    if (rounded == 0.0)
        rounded = 0.0;
    const QString full = locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
    // Five-digit 1234567 rounds to 1234600 and is shown that way in full, while a value whose full
    // form exceeds 31 characters, such as 1e40, falls back to exponent form.
    if (full.size() <= MAX_READ_CHARS)
        return full;
    return locale.toString(rounded, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> CNumericEdit::ReadDouble(const QLineEdit& edit)
{
    return readDouble(readText(edit), numberLocale());
}

bool CNumericEdit::bAllows(QChar c) const
{
    // Codes below 0x20 cover backspace, tab and other control characters, so editing keys are
    // never blocked.
    if (c.isDigit() || c == u'\b' || c.unicode() < 0x20)
        return true;
    if (m_bFloat &&
        (c == u'e' || c == u'E' || c == u'.' || c == u',' || c == QLocale().decimalPoint().front()))
        return true;
    return (m_bFloat || m_bSign) && (c == u'-' || c == u'+');
}

void CNumericEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    {
        if (CMessageTarget* owner = pFindOwnerTarget(this))
            owner->SendMessage(WM_NUMERIC_EDIT_ENTER + nGetControlID(this), 0, 0);
        // Enter still goes to the base handler afterwards, so the line edit's own Enter handling
        // is kept.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    // Keys with Ctrl or Alt skip the filter, so shortcuts still reach the line edit; one refused
    // character drops the whole key event.
    if (!typed.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    {
        for (QChar c : typed)
        {
            if (!bAllows(c))
                return; // dropped
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName)
{
    exchangeDouble(pDX, nIDC, value, szName, FIVE_DIGITS);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName)
{
    exchangeInteger(pDX, nIDC, value, szName);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, unsigned long& value, const char* szName)
{
    exchangeInteger(pDX, nIDC, value, szName);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, short& value, const char* szName)
{
    exchangeInteger(pDX, nIDC, value, szName);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, int& value, const char* szName)
{
    exchangeInteger(pDX, nIDC, value, szName);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, long& value, const char* szName)
{
    exchangeInteger(pDX, nIDC, value, szName);
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName, double low,
                       double high)
{
    DDX(pDX, nIDC, value, szName, low, high, Form{});
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, double& value, const char* szName, double low,
                       double high, const Form& form)
{
    double read = value;
    exchangeDouble(pDX, nIDC, read, szName, form.nDecimals);
    // Written as a negated both-sides test, so a NaN bound also makes the value fail.
    if (pDX->m_bSaveAndValidate && !(read >= low && read <= high))
    {
        // Only the high bound carries the unit, giving messages like "from 1 to 10 MHz".
        QString highText = shownBound(high, form.nDecimals, false);
        if (!form.sUnit.isEmpty())
            highText += u' ' + form.sUnit;
        FailValidation(pDX, IDS_OUT_OF_RANGE, szName,
                       shownBound(low, form.nDecimals, true).toUtf8().constData(),
                       highText.toUtf8().constData());
    }
    value = read;
}

void CNumericEdit::DDX(CDataExchange* pDX, int nIDC, unsigned int& value, const char* szName,
                       unsigned int low, unsigned int high)
{
    unsigned int read = value;
    // Uses the plain unsigned exchange, so a 0 not written as 0, or a negative number, fails with
    // 4820 before the range is checked.
    DDX(pDX, nIDC, read, szName);
    if (pDX->m_bSaveAndValidate && !(read >= low && read <= high))
    {
        const QLocale locale = numberLocale();
        FailValidation(pDX, IDS_OUT_OF_RANGE, szName,
                       locale.toString(static_cast<qulonglong>(low)).toUtf8().constData(),
                       locale.toString(static_cast<qulonglong>(high)).toUtf8().constData());
    }
    value = read;
}

namespace
{
// Exchanges a number as the plain exchange does; on storing, a value bKept
// refuses fails with nId naming the field.
template <class T, class Kept>
void ExchangeKept(CDataExchange* pDX, int nIDC, T& value, const char* szName, unsigned int nId,
                  Kept bKept)
{
    T read = value;
    CNumericEdit::DDX(pDX, nIDC, read, szName);
    // The predicate runs only on storing, and only after the plain exchange has accepted the text.
    if (pDX->m_bSaveAndValidate && !bKept(read))
        FailValidation(pDX, nId, szName);
    value = read;
}
} // namespace

void CNumericEdit::DDXFreq(CDataExchange* pDX, int nIDC, double& value, const char* szName,
                           FREQUNITS unit)
{
    // A frequency counts when converting it from the typed unit to Hz gives a value.
    ExchangeKept(pDX, nIDC, value, szName, IDS_NOT_A_NUMBER,
                 [unit](double read)
                 { return UnitsConvertFreqChecked(read, unit, FREQ_HZ).has_value(); });
}

void CNumericEdit::DDXLevel(CDataExchange* pDX, int nIDC, double& value, const char* szName,
                            AMPUNITS unit)
{
    // A level counts when converting it from the typed unit to dBm gives a value.
    ExchangeKept(pDX, nIDC, value, szName, IDS_NOT_A_NUMBER,
                 [unit](double read)
                 { return UnitsConvertAmpChecked(read, unit, AMP_DBM).has_value(); });
}

void CNumericEdit::DDXPositive(CDataExchange* pDX, int nIDC, unsigned int& value,
                               const char* szName)
{
    // Needed because the plain unsigned exchange accepts a typed "0".
    ExchangeKept(pDX, nIDC, value, szName, IDS_NOT_POSITIVE,
                 [](unsigned int read) { return read != 0; });
}
