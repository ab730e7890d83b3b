// Feeds arbitrary bytes to the limit-line file reader. A file it refuses must
// leave the line as it was; a file it accepts must give a line that exports
// and reads back without error (six decimals may merge segments whose start
// frequencies differ less).

#include "support/LimitLine.h"
#include "support/LimitLineFile.h"
#include "widgery/EMCString.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLimitLine line("Before", "B", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 6);
    line.Insert(CSegment(30.0, 40.0f, 230.0, 30.0f));
    const CLimitLine before(line);

    CEMCString::SeparatorScope scope('#');
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CString error;
    const bool ok = ImportLimitLine(line, in, &error);
    if (CEMCString::GetSeparator() != '#')
        __builtin_trap();
    if (!ok)
    {
        if (error.IsEmpty() || line != before || line.sGetName() != before.sGetName())
            __builtin_trap();
        return 0;
    }

    std::ostringstream out;
    if (!ExportLimitLine(line, out, SEPARATOR_SEMICOLON))
        __builtin_trap();
    CLimitLine again;
    std::istringstream back(out.str());
    if (!ImportLimitLine(again, back, &error))
        __builtin_trap();
    if (again.Count() > line.Count() || again.sGetName() != line.sGetName() ||
        again.nGetMargin() != line.nGetMargin())
        __builtin_trap();
    return 0;
}
