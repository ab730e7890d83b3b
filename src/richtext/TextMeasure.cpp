/*
 * Keeps the process-wide text measure behind a mutex and provides the fixed fallback metric.
 */
#include "richtext/TextMeasure.h"

#include <mutex>

int CFixedTextMeasure::nGetTextWidth(const CString& text, const CCharFormat& format) const
{
    // A height of 240 gives 120 per character, or 144 in bold. Ten plain characters give 1200; any
    // total above 0x7FFFFFFF is clamped to it.
    const long long perChar = format.bBold ? format.nHeight * 6LL / 10 : format.nHeight / 2LL;
    const long long width = perChar * utf8::Length(text);
    return width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(width);
}

namespace
{
std::mutex g_mutex;
std::shared_ptr<const ITextMeasure>& current()
{
    // A function-local static, built with the fixed metric on first use.
    static std::shared_ptr<const ITextMeasure> measure = std::make_shared<CFixedTextMeasure>();
    return measure;
}
} // namespace

namespace text_measure
{
void Install(std::shared_ptr<const ITextMeasure> measure)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    current() = measure ? std::move(measure) : std::make_shared<CFixedTextMeasure>();
}

std::shared_ptr<const ITextMeasure> Get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy of the pointer, so the caller keeps its measure alive even if Install
    // replaces it meanwhile.
    return current();
}
} // namespace text_measure
