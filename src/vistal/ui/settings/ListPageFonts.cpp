/*
 * Edits the list's font face, point size and ambient-signal colour by exchanging three members
 * with the controls. OnInitDialog fills the face and size choices, and then ShowSettings copies
 * the settings into the members and pushes them to the controls. bStoreSettings validates through
 * UpdateData and writes the members back to the settings.
 */
#include "vistal/ui/settings/ListPageFonts.h"

#include "lexicon/Lexicon.h"
#include "support/ListSettings.h"
#include "toolwell/ui/ValidationFailure.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/settings/IListSettingsData.h"
#include "widgery/ui/ColourPicker.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int SIZES[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The label of the size, "%1 must be a positive number" and "%1 must be
// from %2 to %3".
constexpr unsigned int IDS_SIZE = 3528;
constexpr unsigned int IDS_NOT_POSITIVE = 4820;
constexpr unsigned int IDS_OUT_OF_RANGE = 11101;
// The point sizes a list font may take.
constexpr double MIN_SIZE = 1.0;
constexpr double MAX_SIZE = 1000.0;
} // namespace

CListPageFonts::CListPageFonts(IListSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* face = WithControlId(new QComboBox(this), IDC_FACE);
    auto* size = WithControlId(new QComboBox(this), IDC_SIZE);
    size->setEditable(true);
    auto* colour = WithControlId(new CColourPicker(this), IDC_COLOUR);
    auto* layout = new QFormLayout(this);
    layout->addRow(WithControlId(new QLabel(this), 1484), face);
    layout->addRow(WithControlId(new QLabel(this), 1485), size);
    layout->addRow(WithControlId(new QLabel(this), 1412), colour);
}

CListPageFonts::~CListPageFonts() = default;

void CListPageFonts::OnInitDialog()
{
    auto* face = findChild<QComboBox*>(QString::number(IDC_FACE));
    QStringList families;
    // Only scalable families are offered; stable_sort keeps the database's order among families
    // that reading_order::bLess ranks equal.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family))
            families.push_back(family);
    std::stable_sort(families.begin(), families.end(), reading_order::bLess);
    face->addItems(families);
    face->setCurrentIndex(face->count() > 0 ? 0 : -1);
    auto* size = findChild<QComboBox*>(QString::number(IDC_SIZE));
    // The fixed sizes are only suggestions: the combo is editable and DoDataExchange checks
    // whatever text it holds.
    for (int n : SIZES)
        size->addItem(QString::number(n));
    size->setCurrentIndex(0);
    if (m_sheet.pGetLSP())
        ShowSettings();
}

void CListPageFonts::SetFormText()
{
    SetFormTexts(*this, {{1484, 3512}, {1485, 3528}, {1412, 1246}});
}

void CListPageFonts::ShowSettings()
{
    const CListSettings* settings = m_sheet.pGetSettings();
    if (!settings)
        return;
    m_strFace = settings->m_strFontFace;
    // The size is shown rounded to whole points, so 10.6 becomes "11".
    m_strSize = FromQString(QString::number(std::lround(settings->m_dFontSize)));
    m_crAmbient = static_cast<COLORREF>(settings->m_crAmbientColor);
    UpdateData(false);
}

void CListPageFonts::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBString(pDX, IDC_FACE, m_strFace);
    DDX_CBString(pDX, IDC_SIZE, m_strSize);
    if (pDX->m_bSaveAndValidate)
    {
        // The size is stored as typed: only a finite positive number of
        // points within the sizes a font takes.
        bool bNumber = false;
        // bNumber is false for text that is no number, such as "abc" or empty. "0" fails the
        // positive check, "0.5" passes it but is below MIN_SIZE, "1500" is above MAX_SIZE, and "
        // 10.5 " is accepted after trimming.
        const double size = ToQString(m_strSize).trimmed().toDouble(&bNumber);
        const CString name = LexLoadString(IDS_SIZE);
        if (!bNumber || !std::isfinite(size) || size <= 0.0)
            FailValidation(pDX, IDS_NOT_POSITIVE, name.c_str());
        if (size < MIN_SIZE || size > MAX_SIZE)
            FailValidation(pDX, IDS_OUT_OF_RANGE, name.c_str(),
                           QString::number(MIN_SIZE).toUtf8().constData(),
                           QString::number(MAX_SIZE).toUtf8().constData());
    }
    CColourPicker::DDX(pDX, IDC_COLOUR, m_crAmbient);
    SetModified();
}

bool CListPageFonts::bStoreSettings()
{
    CListSettings* settings = m_sheet.pGetSettings();
    // With no settings the result is true and nothing is stored; a failed validation returns
    // false.
    if (!settings || !UpdateData(true))
        return !settings;
    settings->m_strFontFace = m_strFace;
    // The validated text is parsed again, so 10.5 is stored as typed, though ShowSettings later
    // shows it as "11".
    settings->m_dFontSize = ToQString(m_strSize).trimmed().toDouble();
    settings->m_crAmbientColor = m_crAmbient;
    return true;
}

bool CListPageFonts::OnApply()
{
    return m_sheet.bPageApply(this);
}
