/*
 * Builds the general options page and moves its values between the controls and its public
 * members. The two unit combos and the language combo carry codes as item data. On load,
 * DoDataExchange selects the item by its code; on save, it reads the selected item's code, and
 * keeps the old member when nothing is selected. The language items come from ReadLanguages run
 * over the lexicon's data folder. When the user picks a frequency unit, the page reaches the tune
 * page through the sheet and converts its span, so both pages work in one unit.
 */
#include "vistal/ui/options/OptionsPageGeneral.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/options/IOptionsData.h"
#include "vistal/ui/options/OptionsPageTune.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// These are the list ids handed to LexFillComboBox for the frequency and the amplitude unit
// combos.
constexpr int FREQ_LIST = 2;
constexpr int AMP_LIST = 1;
} // namespace

COptionsPageGeneral::COptionsPageGeneral(IOptionsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    // Never shown: their values only pass through.
    WithControlId(new QCheckBox(this), IDC_CONFIRM)->hide();
    WithControlId(new QCheckBox(this), IDC_SIMULATE)->hide();

    auto* units = WithControlId(new QGroupBox(this), 1205);
    auto* unitsLayout = new QFormLayout(units);
    auto* freq = WithControlId(new QComboBox(units), IDC_FREQ_UNIT);
    auto* amp = WithControlId(new QComboBox(units), IDC_AMP_UNIT);
    unitsLayout->addRow(WithControlId(new QLabel(units), 1069), freq);
    unitsLayout->addRow(WithControlId(new QLabel(units), 1071), amp);

    auto* separators = WithControlId(new QGroupBox(this), 1194);
    auto* separatorLayout = new QVBoxLayout(separators);
    for (int nId : {IDC_COMMA, IDC_TAB, IDC_SPACE, IDC_SEMICOLON})
        separatorLayout->addWidget(WithControlId(new QRadioButton(separators), nId));

    auto* undo = WithControlId(new QGroupBox(this), 1418);
    auto* undoLayout = new QVBoxLayout(undo);
    undoLayout->addWidget(WithControlId(new CNumericEdit(undo), IDC_UNDO));

    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(WithControlId(new QLabel(this), IDC_LANGUAGE_LABEL));
    languageRow->addWidget(WithControlId(new QComboBox(this), IDC_LANGUAGE), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(units);
    layout->addWidget(separators);
    layout->addWidget(undo);
    layout->addLayout(languageRow);

    // activated fires only on the user's choice, not on setCurrentIndex, so loading values in
    // DoDataExchange never starts a conversion.
    connect(freq, qOverload<int>(&QComboBox::activated), this,
            [this](int n) { OnFreqUnitChosen(n); });
    connect(amp, qOverload<int>(&QComboBox::activated), this,
            [this](int n) { OnAmpUnitChosen(n); });
}

COptionsPageGeneral::~COptionsPageGeneral() = default;

void COptionsPageGeneral::OnInitDialog()
{
    // The combos get their items first, because DoDataExchange selects a unit through findData,
    // which finds nothing (-1) in an empty combo.
    LexFillComboBox(findChild<QComboBox*>(QString::number(IDC_FREQ_UNIT)), FREQ_LIST);
    LexFillComboBox(findChild<QComboBox*>(QString::number(IDC_AMP_UNIT)), AMP_LIST);
    FillLanguageList();
    CPropertyPage::OnInitDialog();
}

void COptionsPageGeneral::SetFormText()
{
    SetFormTexts(*this, {{1205, 573},
                         {1194, 574},
                         {IDC_COMMA, 3266},
                         {IDC_TAB, 3264},
                         {IDC_SPACE, 3265},
                         {IDC_SEMICOLON, 3267},
                         {1418, 3306},
                         {IDC_CONFIRM, 571},
                         {IDC_SIMULATE, 572},
                         {IDC_LANGUAGE_LABEL, 1527}});
    for (auto [nId, nText] : {std::pair{1069, 1528}, std::pair{1071, 1529}})
        findChild<QLabel*>(QString::number(nId))->setText(ToQString(LexLoadString(nText)) + ':');
}

void COptionsPageGeneral::DoDataExchange(CDataExchange* pDX)
{
    // The hidden checks still take part in the exchange, so their values go out and come back
    // unchanged.
    DDX_Check(pDX, IDC_CONFIRM, m_bConfirmDeletions);
    DDX_Check(pDX, IDC_SIMULATE, m_bSimulateHardware);
    for (auto [nId, code] :
         {std::pair{IDC_FREQ_UNIT, &m_eFreqUnit}, std::pair{IDC_AMP_UNIT, &m_eAmpUnit}})
    {
        auto* box = findChild<QComboBox*>(QString::number(nId));
        // On load, the item whose data equals the code is selected; an unknown code makes findData
        // return -1, so nothing is selected.
        if (pDX->m_bSaveAndValidate)
        {
            // With no selected item (index -1), the member keeps its value instead of taking a
            // code from no item.
            if (box->currentIndex() >= 0)
                *code = box->currentData().toInt();
        }
        else
            box->setCurrentIndex(box->findData(*code));
    }
    DDX_Radio(pDX, {IDC_COMMA, IDC_TAB, IDC_SPACE, IDC_SEMICOLON}, m_nSeparator);
    CNumericEdit::DDX(pDX, IDC_UNDO, m_nUndoStackSize, "Undo Stack Size");
    auto* language = findChild<QComboBox*>(QString::number(IDC_LANGUAGE));
    if (pDX->m_bSaveAndValidate)
    {
        if (language->currentIndex() >= 0)
            m_sLanguage = FromQString(language->currentData().toString());
    }
    else
    {
        // The last item of the code, else the first.
        int nSelect = 0;
        // Example: for items with codes de, en, de and m_sLanguage de, index 2 is selected; the
        // code fr matches none, so index 0 is selected.
        for (int n = 0; n < language->count(); ++n)
            if (language->itemData(n).toString() == ToQString(m_sLanguage))
                nSelect = n;
        // An empty combo takes -1, since index 0 would not exist.
        language->setCurrentIndex(language->count() > 0 ? nSelect : -1);
    }
}

std::vector<COptionsPageGeneral::Language>
COptionsPageGeneral::ReadLanguages(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing, so the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const CString name(entry.path().filename().string());
        // The test ignores case: "LexDeu.dat" and "lexfr" pass, while "Lexicon.dat" and "LEXICON2"
        // do not. Names shorter than three characters fail the first test.
        if (entry.is_regular_file(error) && name.Left(3).CompareNoCase("Lex") == 0 &&
            name.Left(7).CompareNoCase("Lexicon") != 0)
            files.push_back(entry.path());
    }
    // All paths lie in one folder, so sorting them orders the files by name, and that order
    // decides which file wins for a repeated display name.
    std::sort(files.begin(), files.end());

    std::vector<Language> languages;
    for (const auto& file : files)
    {
        const std::string description = LexGetLanguageName(file).str();
        // Files that report no language name are skipped.
        if (description == LEX_NO_LANGUAGE_NAME)
            continue;
        // Example: "Deutsch;de;x" gives the name Deutsch and the code de. "Deutsch" with no
        // semicolon gives that name and an empty code, since substr up to npos takes the whole
        // string.
        const auto semicolon = description.find(';');
        Language language{CString(description.substr(0, semicolon)), CString()};
        if (semicolon != std::string::npos)
        {
            const std::string rest = description.substr(semicolon + 1);
            language.sCode = CString(rest.substr(0, rest.find(';')));
        }
        // Only names are compared, so a later file with the same name is dropped even when its
        // code differs.
        const bool bKnown =
            std::any_of(languages.begin(), languages.end(),
                        [&](const Language& known) { return known.sName == language.sName; });
        if (!bKnown)
            languages.push_back(std::move(language));
    }
    return languages;
}

void COptionsPageGeneral::FillLanguageList()
{
    auto* box = findChild<QComboBox*>(QString::number(IDC_LANGUAGE));
    // The combo is cleared first so that a second call does not append the list again.
    box->clear();
    for (const Language& language : ReadLanguages(LexGetDataFolder()))
        box->addItem(ToQString(language.sName), ToQString(language.sCode));
}

void COptionsPageGeneral::OnFreqUnitChosen(int nIndex)
{
    auto* box = findChild<QComboBox*>(QString::number(IDC_FREQ_UNIT));
    const int eUnit = box->itemData(nIndex).toInt();
    // Choosing the unit already held, for example 66 while m_eFreqUnit is 66, changes nothing.
    if (eUnit == m_eFreqUnit)
        return;
    // The tune page shows its fixed span in the chosen unit.
    COptionsPageTune& tune = m_sheet.GetTunePage();
    // The tune page is read first, while m_eFreqUnit is still the old unit. This takes in a span
    // the user typed there and checks it against the old unit's maximum. Without this step the
    // stale member would be converted and later shown over the typed text. A tune page without a
    // window is converted from its member as it stands.
    if (tune.bHasWindow())
        tune.UpdateData(true);
    // The tune page shows the converted span and the new unit name the next time it becomes
    // active, when OnSetActive loads them.
    tune.m_dSpan = UnitsConvertFreq(tune.m_dSpan, static_cast<FREQUNITS>(m_eFreqUnit),
                                    static_cast<FREQUNITS>(eUnit));
    m_eFreqUnit = eUnit;
}

void COptionsPageGeneral::OnAmpUnitChosen(int nIndex)
{
    // The amplitude code is only recorded; no value is converted when it changes.
    m_eAmpUnit = findChild<QComboBox*>(QString::number(IDC_AMP_UNIT))->itemData(nIndex).toInt();
}
