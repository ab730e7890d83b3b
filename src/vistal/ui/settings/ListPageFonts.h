#pragma once
// CListPageFonts: the list settings sheet's page of the list's font and the
// colour of ambient signals: the font family (1021, sorted list of the
// display's scalable families), the size (1370, editable: 8 to 72, any typed
// number accepted) and the colour picker (1413). Every data exchange marks
// the page modified.
//
// Data: the font face, the size text and the colour. User-interface thread
// only.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"
#include "widgery/ui/ColorRef.h"

class IListSettingsData;

class CListPageFonts : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 194;
    static constexpr int IDC_FACE = 1021;
    static constexpr int IDC_SIZE = 1370;
    static constexpr int IDC_COLOUR = 1413;

    explicit CListPageFonts(IListSettingsData& sheet);
    ~CListPageFonts() override;

    void ShowSettings();
    bool bStoreSettings();
    bool OnApply() override;

    CString m_strFace;
    CString m_strSize;
    COLORREF m_crAmbient = 0xFF0000;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    IListSettingsData& m_sheet;
};
