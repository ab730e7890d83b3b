/*
 * Checks one grid cell's text as a number within low..high; on failure it fills in the error
 * number and the formatted message that names the cell.
 */
#include "vistal/ui/setup/GridNumberCheck.h"

#include "toolwell/MessageFunctions.h"
#include "vistal/ui/common/GridModel.h"
#include "widgery/ui/QtText.h"

#include <QLocale>

#include <cmath>

namespace grid_number_check
{
namespace
{
constexpr int IDS_NOT_A_NUMBER = 4819;
constexpr int IDS_OUT_OF_RANGE = 11101;
} // namespace

bool bCheckCell(const CGridModel& grid, unsigned long nRow, unsigned long nCol, const CString& name,
                double low, double high, int& nError, CString& text)
{
    const QString value = grid.GetValue(nRow, nCol).trimmed();
    bool ok = value.isEmpty();
    const double number = ok ? 0.0 : value.toDouble(&ok);
    // Text that parses to an infinity or NaN is reported as not a number.
    if (!ok || !std::isfinite(number))
    {
        nError = IDS_NOT_A_NUMBER;
        text = sGetMessageText(IDS_NOT_A_NUMBER, name.c_str());
        return false;
    }
    if (number >= low && number <= high)
        return true;
    const QLocale locale;
    nError = IDS_OUT_OF_RANGE;
    text = sGetMessageText(IDS_OUT_OF_RANGE, name.c_str(),
                           FromQString(locale.toString(low, 'g', 6)).c_str(),
                           FromQString(locale.toString(high, 'g', 6)).c_str());
    return false;
}
} // namespace grid_number_check
