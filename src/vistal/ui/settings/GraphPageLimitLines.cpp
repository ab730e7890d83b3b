/*
 * Puts a single margin grid on the page. ExchangeMargins fills the grid from the process when
 * given false and writes the grid back when given true, and the store reports its result.
 */
#include "vistal/ui/settings/GraphPageLimitLines.h"

#include "vistal/ui/settings/IGraphSettingsData.h"
#include "vistal/ui/settings/LimitMarginGridCtrl.h"

#include <QVBoxLayout>

CGraphPageLimitLines::CGraphPageLimitLines(IGraphSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    m_pGrid = new CLimitMarginGridCtrl(this);
    m_pGrid->setObjectName(QString::number(IDC_GRID));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGrid);
    connect(&m_pGrid->Grid(), &QAbstractItemModel::dataChanged, this, [this] { SetModified(); });
}

CGraphPageLimitLines::~CGraphPageLimitLines() = default;

void CGraphPageLimitLines::OnInitDialog()
{
    if (m_sheet.pGetGSP())
        ShowSettings();
}

void CGraphPageLimitLines::ShowSettings()
{
    m_pGrid->ExchangeMargins(m_sheet.pGetGSP(), false);
    SetModified();
}

bool CGraphPageLimitLines::bStoreSettings()
{
    // The page is marked modified before the exchange, whatever the exchange returns.
    SetModified();
    return m_pGrid->ExchangeMargins(m_sheet.pGetGSP(), true);
}
