#pragma once
// CGraphPageColors: the graph settings sheet's page of colours: the colour
// of one trace (list 1044, picker 1442), of one limit line (list 1135,
// picker 1443) and of one graph element (list 1441: "Background", "Grid",
// "Text in graph"; picker 1444). The lists are sorted. Choosing an entry
// shows its present colour in its picker (an element's from the graph view
// when there is one).
//
// A store keeps the chosen trace and limit line with their pickers'
// colours, takes the background, grid and text colours the page read when
// it was shown, and then gives the element picker's colour to the chosen
// element only: one element colour changes per store.
//
// Data: the chosen trace and limit names, the three pickers' colours (pure
// blue, 0xFF0000, after construction) and the background, grid and text
// colours (COLORREF values). User-interface thread only.

#include "vistal/ui/common/PropertyPage.h"

#include "platform/String.h"

class CColourPicker;
class IGraphSettingsData;
class QListWidget;

class CGraphPageColors : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 187;
    static constexpr int IDC_TRACES = 1044;
    static constexpr int IDC_LIMITS = 1135;
    static constexpr int IDC_ELEMENTS = 1441;
    static constexpr int IDC_TRACE_COLOUR = 1442;
    static constexpr int IDC_LIMIT_COLOUR = 1443;
    static constexpr int IDC_ELEMENT_COLOUR = 1444;
    // Positions in the element list.
    enum ELEMENT
    {
        ELEMENT_BACKGROUND = 0,
        ELEMENT_GRID = 1,
        ELEMENT_TEXT = 2
    };

    explicit CGraphPageColors(IGraphSettingsData& sheet);
    ~CGraphPageColors() override;

    void ShowSettings();
    bool bStoreSettings();

    // Selection changes of the three lists.
    void OnSelectTrace();
    void OnSelectLimit();
    void OnSelectElement();

    CString m_sTraceName;
    CString m_sLimitName;
    unsigned long m_crTrace = 0xFF0000;
    unsigned long m_crLimit = 0xFF0000;
    unsigned long m_crElement = 0xFF0000;
    unsigned long m_crBackground = 0;
    unsigned long m_crGrid = 0;
    unsigned long m_crText = 0;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The element's present colour: the graph view's, else the page's.
    unsigned long ElementColour(int nElement) const;

    IGraphSettingsData& m_sheet;
    QListWidget* m_pTraces = nullptr;
    QListWidget* m_pLimits = nullptr;
    QListWidget* m_pElements = nullptr;
    CColourPicker* m_pTracePicker = nullptr;
    CColourPicker* m_pLimitPicker = nullptr;
    CColourPicker* m_pElementPicker = nullptr;
};
