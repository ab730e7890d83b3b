// The signal measurement process's report text.

#include "processes/tallier/MeasureProcess.h"

CString CMeasureProcess::sGetReport(int) const
{
    return CString();
}
