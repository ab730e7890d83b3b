#pragma once
// IOptionsData: what the pages of the options sheet ask of it (COptionsDlg
// implements it): the options being edited and the two pages that follow
// each other's units (the tune page shows its span in the unit chosen on the
// general page, which converts the span when the unit changes). The pages
// hold it instead of the sheet.
//
// The options are not owned (null until the sheet is given them).
// User-interface thread only.

class CAppOptions;
class COptionsPageGeneral;
class COptionsPageTune;

class IOptionsData
{
public:
    virtual ~IOptionsData() = default;

    virtual CAppOptions* pGetOptions() const = 0;
    virtual COptionsPageTune& GetTunePage() = 0;
    virtual COptionsPageGeneral& GetGeneralPage() = 0;

    // Whether a stored demodulation mode shows as on: any mode but 0 and 1.
    static bool bDemodOn(int nDemod) { return nDemod != 0 && nDemod != 1; }
};
