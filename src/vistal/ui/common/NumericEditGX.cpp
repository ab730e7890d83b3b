#include "vistal/ui/common/NumericEditGX.h"

#include <cfloat>
#include <cmath>

namespace
{
bool bBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && bBlank(text[first]))
        ++first;
    while (last > first && bBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}
} // namespace

CNumericEditGX::CNumericEditGX(int nID, bool bFloatingPoint, bool bSigned)
    : CGridControl(nID), m_bFloatingPoint(bFloatingPoint), m_bSigned(bSigned)
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

bool CNumericEditGX::ValidateString(const QString& text) const
{
    static const QString floatChars = QStringLiteral("eE.,-+");
    static const QString signChars = QStringLiteral("-+");
    for (const QChar c : text)
    {
        if (c >= u'0' && c <= u'9')
            continue;
        if (m_bFloatingPoint ? floatChars.contains(c) : m_bSigned && signChars.contains(c))
            continue;
        return false;
    }
    return true;
}

bool CNumericEditGX::SimpleFloatParse(const QString& text, double& value) const
{
    // Blanks and tabs may stand before and after the number only.
    const QString number = withoutBlanks(text);
    bool ok = false;
    value = m_locale.toDouble(number, &ok);
    if (!ok)
        return false;
    // A zero must be written starting with the digit 0 (".0" and "-0" are
    // refused).
    return value != 0.0 || number.startsWith(u'0');
}

bool CNumericEditGX::OnValidate(const QString& text) const
{
    if (text.isEmpty() || (!m_bFloatingPoint && !m_bSigned))
        return CGridControl::OnValidate(text);
    if (!m_bFloatingPoint)
    {
        // The whole number must also fit the int the grids keep it in.
        const qsizetype minus = text.count(u'-');
        bool bWhole = false;
        m_locale.toInt(withoutBlanks(text), &bWhole);
        return (minus == 0 || (minus == 1 && text.startsWith(u'-'))) && bWhole &&
               CGridControl::OnValidate(text);
    }
    // Every grid keeps its numbers as floats or converts them from there: a
    // number beyond a float's range (or no finite number) is refused too.
    double value = 0.0;
    return SimpleFloatParse(text, value) && std::isfinite(value) && std::fabs(value) <= FLT_MAX &&
           CGridControl::OnValidate(text);
}

QString CNumericEditGX::EditText(const QString& value) const
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? m_locale.toString(d, 'g', 13) : value;
}

QString CNumericEditGX::ValueText(const QString& text) const
{
    double value = 0.0;
    if (!SimpleFloatParse(text, value))
        return withoutBlanks(text);
    return QString::asprintf("%.13g", value);
}
