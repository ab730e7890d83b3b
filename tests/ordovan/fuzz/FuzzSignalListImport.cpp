// Feeds arbitrary bytes to the signal-list file reader (the first byte picks
// the separator). A file it refuses must insert nothing; the signals of a
// file it accepts must export and read back, as many as before.

#include "lexicon/Lexicon.h"
#include "ordovan/SignalList.h"
#include "ordovan/SignalListFile.h"
#include "widgery/EMCString.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool language = LexSetLanguage("ENU");
    if (!language || size == 0)
        return 0;
    const SEPARATOR separator = static_cast<SEPARATOR>(data[0] % 4);

    CSignalList list;
    list.Insert(new CSignal(5e6, -30.0f), nullptr);
    CEMCString::SeparatorScope scope('#');
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    CString error;
    const bool ok = ImportSignalList(list, in, separator, &error);
    if (CEMCString::GetSeparator() != '#')
        __builtin_trap();
    if (!ok)
    {
        if (error.IsEmpty() || list.size() != 1)
            __builtin_trap();
        return 0;
    }

    std::ostringstream out;
    if (!ExportSignalList(list, out, separator))
        __builtin_trap();
    CSignalList again;
    std::istringstream back(out.str());
    if (!ImportSignalList(again, back, separator, &error) || again.size() != list.size())
        __builtin_trap();
    return 0;
}
