/*
 * Starts the clean-up program by handing the program folder and the fixed NAME to
 * COutsidePrograms::bStart.
 */
#include "mainapp/CleanupProgram.h"

#include "mainapp/OutsidePrograms.h"

namespace cleanup_program
{
bool bStart(const CString& programFolder)
{
    return COutsidePrograms::bStart(programFolder, NAME);
}
} // namespace cleanup_program
