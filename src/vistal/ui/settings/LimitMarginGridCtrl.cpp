/*
 * Shows the test's limit lines in a three-column grid: a show check box, the read-only name and a
 * numeric margin. Load fills one row per limit line from a graph settings process and keeps the
 * CLimitLine pointer as that row's data. Store rebuilds the process's shown limit lines and
 * margins from those rows. Insert and Delete keys do not add or remove rows, and the name column
 * takes the width left over by the two fixed columns.
 */
#include "vistal/ui/settings/LimitMarginGridCtrl.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/NumericEditGX.h"
#include "widgery/ui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace
{
constexpr unsigned int IDS_SHOW = 1525;
constexpr unsigned int IDS_LIMIT_LINE = 360;
constexpr unsigned int IDS_MARGIN = 409;

// A cell's text as a decimal integer; empty or no number reads 0.
int cellInt(const QString& text)
{
    // For example, " 12 " reads 12, while "1.5" and "abc" both read 0 because toInt fails on them.
    return text.trimmed().toInt();
}
} // namespace

CLimitMarginGridCtrl::CLimitMarginGridCtrl(QWidget* pParent) : CGridView(pParent)
{
    CGridModel& grid = Grid();
    // Grid model columns and rows are numbered from 1, but the view's columns from 0, hence COL_x
    // - 1 when setting widths.
    grid.InsertCols(1, 3);
    grid.SetHeader(COL_SHOW, ToQString(LexLoadString(IDS_SHOW)));
    grid.SetHeader(COL_NAME, ToQString(LexLoadString(IDS_LIMIT_LINE)));
    grid.SetHeader(COL_MARGIN, ToQString(LexLoadString(IDS_MARGIN)));
    // Registered under NUMERIC_CONTROL so the margin column's numeric style can refer to it.
    RegisterControl(std::make_unique<CNumericEditGX>(NUMERIC_CONTROL, false, true));

    CGridStyle show;
    show.nControl = CGridStyle::CONTROL_CHECKBOX;
    show.alignment = Qt::AlignCenter;
    grid.SetColStyle(COL_SHOW, show);
    CGridStyle name;
    name.bReadOnly = true;
    grid.SetColStyle(COL_NAME, name);
    grid.SetColStyle(COL_MARGIN, CGridStyle::Numeric(NUMERIC_CONTROL, 0));

    verticalHeader()->hide();
    EnableRowKeys(EnterMove::SameColumn);
    setColumnWidth(static_cast<int>(COL_SHOW - 1), SHOW_WIDTH);
    setColumnWidth(static_cast<int>(COL_MARGIN - 1), MARGIN_WIDTH);
}

bool CLimitMarginGridCtrl::ExchangeMargins(CGraphSettingsProcess* pProcess, bool bStore)
{
    // A null process exchanges nothing; the result is true in every case, so callers never see a
    // refusal from here.
    if (!pProcess)
        return true;
    if (bStore)
        Store(*pProcess);
    else
        Load(*pProcess);
    return true;
}

void CLimitMarginGridCtrl::Load(CGraphSettingsProcess& process)
{
    CSession* pSession = pGetSession();
    std::vector<CString> names;
    if (pSession)
        pSession->GetLimitLineNames(names);
    // With no test or no limit-line names, the existing rows are left unchanged.
    if (names.empty())
        return;

    RedrawLock lock(*this);
    CGridModel& grid = Grid();
    // All rows are removed before refilling, with painting held by the lock during the rebuild.
    grid.RemoveRows(1, grid.GetRowCount());
    const CGraphSettings& settings = process.GetGraphSettings();
    for (const CString& name : names)
    {
        CLimitLine* pLine = pSession->pGetLimitLine(name);
        // A name without a limit line gets no row, so there can be fewer rows than names.
        if (!pLine)
            continue;
        const unsigned long row = grid.GetRowCount() + 1;
        grid.InsertRows(row, 1);
        grid.SetItemDataPtr(row, pLine);
        const bool bShown = std::find(settings.m_LimitLines.begin(), settings.m_LimitLines.end(),
                                      name) != settings.m_LimitLines.end();
        // Otherwise the show cell stays empty, which Store reads as 0.
        if (bShown)
            grid.SetValue(row, COL_SHOW, QStringLiteral("1"));
        grid.SetValue(row, COL_NAME, ToQString(pLine->sGetName()));
        int margin = settings.nGetMargin(name);
        if (!process.bGetInteractive() && margin == 0)
            margin = pLine->nGetMargin();
        grid.SetValue(row, COL_MARGIN, QString::number(margin));
    }
}

void CLimitMarginGridCtrl::Store(CGraphSettingsProcess& process)
{
    CGraphSettings& settings = process.GetGraphSettings();
    // The shown list is rebuilt only from the grid rows.
    settings.m_LimitLines.clear();
    std::vector<CLimitMargin> margins;
    const CGridModel& grid = Grid();
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
    {
        const auto* pLine = static_cast<const CLimitLine*>(grid.GetItemDataPtr(row));
        if (!pLine)
            continue;
        const int show = cellInt(grid.GetValue(row, COL_SHOW));
        const int margin = cellInt(grid.GetValue(row, COL_MARGIN));
        // Interactive keeps a margin entry for every row; otherwise only for rows whose show value
        // is exactly 1.
        if (process.bGetInteractive() || show == 1)
            margins.emplace_back(pLine->sGetName(), true, margin);
        // Any nonzero show value counts as shown, so a 2 adds the name here but gives no margin
        // when not interactive.
        if (show != 0)
            settings.m_LimitLines.push_back(pLine->sGetName());
    }
    // The collected margins replace the settings' margins as a whole.
    settings.SetLimitMargin(margins);
}

void CLimitMarginGridCtrl::keyPressEvent(QKeyEvent* pEvent)
{
    // The row keys' Insert is not one of this grid's keys.
    if (pEvent->key() == Qt::Key_Insert)
        QTableView::keyPressEvent(pEvent);
    else
        CGridView::keyPressEvent(pEvent);
}

void CLimitMarginGridCtrl::keyReleaseEvent(QKeyEvent* pEvent)
{
    // Nor is Delete: rows stand for the test's limit lines.
    if (pEvent->key() == Qt::Key_Delete)
        QTableView::keyReleaseEvent(pEvent);
    else
        CGridView::keyReleaseEvent(pEvent);
}

void CLimitMarginGridCtrl::resizeEvent(QResizeEvent* pEvent)
{
    CGridView::resizeEvent(pEvent);
    // Name column width is the viewport width minus the show and margin widths, never below 0.
    setColumnWidth(static_cast<int>(COL_NAME - 1),
                   std::max(0, viewport()->width() - SHOW_WIDTH - MARGIN_WIDTH));
}
