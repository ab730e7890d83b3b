#pragma once
// Width of a text in twips when set in a character format, used to place tab
// stops under the columns of tab-separated tables. The user interface installs
// a measure from its font metrics; until then a fixed metric serves.

#include "richtext/CharFormat.h"

#include <memory>

class ITextMeasure
{
public:
    virtual ~ITextMeasure() = default;
    // Width in twips of text (one line, UTF-8) in the given format.
    virtual int nGetTextWidth(const CString& text, const CCharFormat& format) const = 0;
};

// A fixed metric: every character is half the font height wide, a bold one
// six tenths of it.
class CFixedTextMeasure : public ITextMeasure
{
public:
    int nGetTextWidth(const CString& text, const CCharFormat& format) const override;
};

namespace text_measure
{
// Installs the measure used by every document (null restores the fixed metric).
// Install it at start-up, before documents are composed on other threads.
void Install(std::shared_ptr<const ITextMeasure> measure);
// The measure in use (never null).
std::shared_ptr<const ITextMeasure> Get();
} // namespace text_measure
