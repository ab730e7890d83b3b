#pragma once
// COptionsPageGeneral: the options sheet's page of the general options: the
// display frequency unit (combo 1019) and amplitude unit (combo 1021), both
// filled with the unit lists and carrying unit codes, the import/export
// separator (radios 1134 comma, 1199 tab, 1196 space, 1200 semicolon) and the
// undo stack size (numeric edit 1417) and the language (combo 1370). The
// language list holds the languages whose data files lie in the lexicon's
// data folder: each file named "Lex..." (not "Lexicon...") is read as data
// for its text 65535, "<display name>;<code>"; a file without it ("?????")
// is left out, and a display name met again keeps the code of the first
// file (files taken in name order). The confirm-deletions (1206) and
// simulate-hardware (1195) checks exist but are never shown; their values go
// back and forth unchanged. Choosing another frequency unit converts the tune
// page's fixed span into it, so that the tune page shows it in the new unit.
//
// Data: the edited values, the unit codes and the language code, filled and
// read by the sheet; the language codes ride on the combo's items.
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

#include <filesystem>
#include <vector>

class IOptionsData;

class COptionsPageGeneral : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 152;
    static constexpr int IDC_FREQ_UNIT = 1019;
    static constexpr int IDC_AMP_UNIT = 1021;
    static constexpr int IDC_COMMA = 1134;
    static constexpr int IDC_TAB = 1199;
    static constexpr int IDC_SPACE = 1196;
    static constexpr int IDC_SEMICOLON = 1200;
    static constexpr int IDC_CONFIRM = 1206;
    static constexpr int IDC_SIMULATE = 1195;
    static constexpr int IDC_UNDO = 1417;
    static constexpr int IDC_LANGUAGE = 1370;
    static constexpr int IDC_LANGUAGE_LABEL = 1486;

    // One entry of the language list.
    struct Language
    {
        CString sName;
        CString sCode;
        friend bool operator==(const Language&, const Language&) = default;
    };
    // The languages of the data files in folder, in list order.
    static std::vector<Language> ReadLanguages(const std::filesystem::path& folder);

    explicit COptionsPageGeneral(IOptionsData& sheet);
    ~COptionsPageGeneral() override;

    int m_bConfirmDeletions = 0;
    int m_bSimulateHardware = 0;
    unsigned int m_nUndoStackSize = 10;
    int m_eAmpUnit = 43;
    int m_eFreqUnit = 66;
    CString m_sLanguage;
    int m_nSeparator = -1;

    // OK takes the values from the controls.
    bool OnApply() override { return UpdateData(true); }

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnFreqUnitChosen(int nIndex);
    void OnAmpUnitChosen(int nIndex);
    void FillLanguageList();

    IOptionsData& m_sheet;
};
