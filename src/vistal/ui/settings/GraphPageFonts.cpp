/*
 * Shows the graph's font size as three radio buttons in one group and writes the chosen index back
 * to the process's settings. A button's position in BUTTONS is the Font Size value, and DDX_Radio
 * is given the ids in that same order. The texts are set in SetFormText, not in the constructor.
 */
#include "vistal/ui/settings/GraphPageFonts.h"

#include "lexicon/Lexicon.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/settings/IGraphSettingsData.h"
#include "widgery/ui/QtText.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
constexpr int IDC_FONT_GROUP = 1479;
constexpr unsigned int IDS_GROUP = 3513;
// Radio buttons in Font Size order, with their texts.
constexpr std::pair<int, unsigned int> BUTTONS[] = {{CGraphPageFonts::IDC_LARGE, 3516},
                                                    {CGraphPageFonts::IDC_MEDIUM, 3515},
                                                    {CGraphPageFonts::IDC_SMALL, 3514}};
// The index used for any stored size that has no button.
constexpr int MEDIUM = 1;
} // namespace

CGraphPageFonts::CGraphPageFonts(IGraphSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QString::number(IDC_FONT_GROUP));
    auto* buttons = new QVBoxLayout(group);
    for (const auto& [nId, nText] : BUTTONS)
    {
        auto* button = new QRadioButton(group);
        button->setObjectName(QString::number(nId));
        buttons->addWidget(button);
        // A click only marks the page modified; the value is read at store time through
        // UpdateData.
        connect(button, &QRadioButton::clicked, this, [this] { SetModified(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

CGraphPageFonts::~CGraphPageFonts() = default;

void CGraphPageFonts::OnInitDialog()
{
    if (m_sheet.pGetGSP())
        ShowSettings();
}

void CGraphPageFonts::SetFormText()
{
    findChild<QGroupBox*>(QString::number(IDC_FONT_GROUP))
        ->setTitle(ToQString(LexLoadString(IDS_GROUP)));
    for (const auto& [nId, nText] : BUTTONS)
        findChild<QRadioButton*>(QString::number(nId))->setText(ToQString(LexLoadString(nText)));
}

void CGraphPageFonts::ShowSettings()
{
    // There is no null check here; OnInitDialog calls it only when a process exists.
    const int nSize = m_sheet.pGetGSP()->GetGraphSettings().m_nFontSize;
    // A stored size of 5 or -1, for example, shows as Medium (1).
    m_nFontSize = nSize >= 0 && nSize < static_cast<int>(std::size(BUTTONS)) ? nSize : MEDIUM;
    UpdateData(false);
}

void CGraphPageFonts::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, {IDC_LARGE, IDC_MEDIUM, IDC_SMALL}, m_nFontSize);
}

bool CGraphPageFonts::bStoreSettings()
{
    CGraphSettingsProcess* pProcess = m_sheet.pGetGSP();
    // With no process the result is true. With a process, a failed exchange gives false.
    if (!pProcess || !UpdateData(true))
        return !pProcess;
    // A negative choice leaves the stored size as it was.
    if (m_nFontSize >= 0)
        pProcess->GetGraphSettings().m_nFontSize = m_nFontSize;
    return true;
}
