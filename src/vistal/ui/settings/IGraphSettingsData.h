#pragma once
// IGraphSettingsData: what the pages of the graph settings sheet ask of it
// (CGraphSettingsDlg implements it): the test and the graph settings process
// being edited, the graph view's present colours, the composite-trace names
// the settings page lists, the sheet's store of every shown page, and the
// sheet's placement. The pages hold it instead of the sheet, so that they
// never see the sheet's other pages or its construction.
//
// The test and the process are not owned (null until the sheet is given
// them). User-interface thread only.

class CGraphSettingsProcess;
class CSession;
class QListWidget;

class IGraphSettingsData
{
public:
    virtual ~IGraphSettingsData() = default;

    virtual CSession* pGetSession() const = 0;
    virtual CGraphSettingsProcess* pGetGSP() const = 0;

    // The graph view's present colour of a graph element (the colours
    // page's positions: 0 background, 1 grid, 2 text); false, leaving the
    // colour as it is, without a graph view.
    virtual bool bGetGraphColour(int nElement, unsigned long& colour) const = 0;
    // Fills the list with the test's composite-trace names (A-B traces only
    // when asked), checking those the settings show when asked.
    virtual void LoadCompositeTraceNames(QListWidget& list, bool bCheck, bool bIncludeAB) = 0;
    // Each page that has been shown stores into the process's settings;
    // false (with that page made current) at the first that refuses.
    virtual bool bUpdateObject() = 0;

    // Takes the stored placement, which the sheet moves to when it is
    // initialised; until then the sheet draws nothing.
    virtual void ReadPlacement() = 0;
    virtual void WritePlacement() = 0;
};
