#pragma once
// CQtTextMeasure: the text measure of the rich-text model from Qt's font
// metrics. Widths are taken on a 1440-dpi device, where a pixel is a twip, so
// they are the unhinted widths that printing gives (tab stops placed with
// them line up on paper). The user interface installs it at start-up
// (text_measure::Install).
//
// Thread-safe: every call measures on a device of its own, so reports may be
// composed on a worker thread while the user-interface thread draws.

#include "richtext/TextMeasure.h"

class CQtTextMeasure : public ITextMeasure
{
public:
    int nGetTextWidth(const CString& text, const CCharFormat& format) const override;
};
