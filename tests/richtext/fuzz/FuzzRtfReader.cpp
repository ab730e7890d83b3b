// Feeds arbitrary bytes to the RTF reader. Whatever it accepts must write out
// as RTF that reads back without error and writes out the same again.

#include "richtext/RichText.h"
#include "richtext/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CRtfReader::Limits limits;
    limits.nMaxInputBytes = 1 << 20;
    limits.nMaxPictureBytes = 1 << 16;
    limits.nMaxElements = 5000;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    CRichText doc;
    if (CRtfReader(limits).eRead(input, doc) != CRtfReader::RTF_OK)
        return 0;

    const CString first = doc.GetTextRTF();
    CRtfReader::Limits unbounded;
    unbounded.nMaxInputBytes = SIZE_MAX;
    unbounded.nMaxPictureBytes = SIZE_MAX;
    unbounded.nMaxElements = SIZE_MAX;
    CRichText again;
    if (CRtfReader(unbounded).eRead(first.str(), again) != CRtfReader::RTF_OK)
        __builtin_trap();
    if (again.GetTextRTF() != first)
        __builtin_trap();

    CRichText joined;
    joined.AppendText("x");
    joined.Append(doc);
    joined.Append(again);
    return 0;
}
