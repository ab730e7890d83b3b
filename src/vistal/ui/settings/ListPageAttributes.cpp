/*
 * Runs the list settings page that picks which columns the list shows and in what order. Each
 * entry carries its column as an int in Qt::UserRole, so ShowSettings fills both lists from the
 * sheet's settings and bStoreSettings rebuilds the settings' column order from the shown entries,
 * top to bottom. Every button move, double click or drop ends in Moved, which marks the page
 * modified and recomputes the buttons. The limit columns page calls AppendShown, RenameColumn and
 * RemoveColumn to keep these lists in step with its user columns without reloading the settings.
 */
#include "vistal/ui/settings/ListPageAttributes.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "platform/Messages.h"
#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/settings/IListSettingsData.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace
{
constexpr int IDC_ATTRIBUTE_GROUP = 1056;
constexpr int IDC_AVAILABLE_LABEL = 1492;
constexpr int IDC_SHOWN_LABEL = 1493;
// The units group: hidden, it only shows the settings' units and is never
// stored.
constexpr int IDC_UNITS_GROUP = 1068;
constexpr int IDC_FREQ_LABEL = 1069;
constexpr int IDC_AMP_LABEL = 1071;
constexpr int IDC_FREQ_UNIT = 1019;
constexpr int IDC_AMP_UNIT = 1021;
constexpr int LIST_FREQ_UNITS = 2;
constexpr int LIST_AMP_UNITS = 1;
constexpr int ICON_SIZE = 28;

void AddEntry(QListWidget& list, const CString& text, COLUMN_NAMES column)
{
    // Giving the list as parent appends the item at the end.
    auto* item = new QListWidgetItem(ToQString(text), &list);
    item->setData(Qt::UserRole, static_cast<int>(column));
}

COLUMN_NAMES ColumnOf(const QListWidgetItem* item)
{
    return static_cast<COLUMN_NAMES>(item->data(Qt::UserRole).toInt());
}

// Moves the entry at nRow to the end of the other list.
void MoveEntry(QListWidget& from, int nRow, QListWidget& to)
{
    // takeItem detaches the item without freeing it, so the same item, with its text and column
    // data, ends up in the other list.
    QListWidgetItem* item = from.takeItem(nRow);
    to.addItem(item);
}

// Returns the row of the first entry holding the column, or -1 when the list has none.
int RowOf(const QListWidget& list, COLUMN_NAMES column)
{
    for (int n = 0; n < list.count(); ++n)
        if (ColumnOf(list.item(n)) == column)
            return n;
    return -1;
}
} // namespace

CListPageAttributes::CListPageAttributes(IListSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* group = WithControlId(new QGroupBox(this), IDC_ATTRIBUTE_GROUP);
    auto* grid = new QGridLayout(group);
    m_pAvailable = WithControlId(new QListWidget(group), IDC_AVAILABLE);
    m_pAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pShown = WithControlId(new CCustomDragListBox(group), IDC_SHOWN);
    // Makes a square button, the icon plus 8 pixels (36 by 36), and routes its click to the given
    // member handler.
    auto button = [this, group](int nId, void (CListPageAttributes::*handler)())
    {
        auto* b = WithControlId(new QPushButton(group), nId);
        b->setFixedSize(ICON_SIZE + 8, ICON_SIZE + 8);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    m_pAdd = button(IDC_ADD, &CListPageAttributes::OnAdd);
    m_pRemove = button(IDC_REMOVE, &CListPageAttributes::OnRemove);
    m_pUp = button(IDC_UP, &CListPageAttributes::OnUp);
    m_pDown = button(IDC_DOWN, &CListPageAttributes::OnDown);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pUp, m_pDown})
        moves->addWidget(b);
    moves->addStretch(1);
    grid->addWidget(WithControlId(new QLabel(group), IDC_AVAILABLE_LABEL), 0, 0);
    grid->addWidget(WithControlId(new QLabel(group), IDC_SHOWN_LABEL), 0, 2);
    grid->addWidget(m_pAvailable, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_pShown, 1, 2);
    auto* units = WithControlId(new QGroupBox(this), IDC_UNITS_GROUP);
    auto* unitGrid = new QGridLayout(units);
    m_pFreqUnit = WithControlId(new QComboBox(units), IDC_FREQ_UNIT);
    m_pAmpUnit = WithControlId(new QComboBox(units), IDC_AMP_UNIT);
    unitGrid->addWidget(WithControlId(new QLabel(units), IDC_FREQ_LABEL), 0, 0);
    unitGrid->addWidget(m_pFreqUnit, 0, 1);
    unitGrid->addWidget(WithControlId(new QLabel(units), IDC_AMP_LABEL), 1, 0);
    unitGrid->addWidget(m_pAmpUnit, 1, 1);
    units->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(units);

    // A double click on an available entry moves every selected entry, since OnAdd moves the whole
    // selection.
    connect(m_pAvailable, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_pShown, &QListWidget::itemDoubleClicked, this, [this] { OnRemove(); });
    connect(m_pShown, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_pAvailable, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CListPageAttributes::~CListPageAttributes() = default;

void CListPageAttributes::OnCreate()
{
    // The sheet takes its stored placement now and moves there when it is
    // initialised.
    m_sheet.ReadPlacement();
}

void CListPageAttributes::OnInitDialog()
{
    LexFillComboBox(m_pFreqUnit, LIST_FREQ_UNITS);
    LexFillComboBox(m_pAmpUnit, LIST_AMP_UNITS);
    if (m_sheet.pGetLSP())
        ShowSettings();
    const std::pair<QPushButton*, unsigned int> icons[] = {
        {m_pAdd, 178}, {m_pRemove, 180}, {m_pUp, 181}, {m_pDown, 179}};
    for (const auto& [b, nIcon] : icons)
    {
        b->setIcon(LexLoadIcon(nIcon, ICON_SIZE, ICON_SIZE));
        b->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    }
    UpdateButtons();
}

void CListPageAttributes::SetFormText()
{
    SetFormTexts(*this, {{IDC_AVAILABLE_LABEL, 489},
                         {IDC_SHOWN_LABEL, 490},
                         {IDC_FREQ_LABEL, 1528},
                         {IDC_AMP_LABEL, 1529}});
    findChild<QGroupBox*>(QString::number(IDC_ATTRIBUTE_GROUP))
        ->setTitle(ToQString(LexLoadString(491)));
    findChild<QGroupBox*>(QString::number(IDC_UNITS_GROUP))
        ->setTitle(ToQString(LexLoadString(1535)));
}

void CListPageAttributes::ShowSettings()
{
    const CListSettings* settings = m_sheet.pGetSettings();
    if (!settings)
        return;
    // Both lists are cleared first, so a repeated call rebuilds them rather than adding
    // duplicates.
    m_pShown->clear();
    m_pAvailable->clear();
    for (COLUMN_NAMES column : settings->GetColumnNames())
        AddEntry(*m_pShown, settings->sGetColumnName(column), column);
    std::vector<COLUMN_NAMES> all;
    CListSettings::GetAllColumns(all);
    for (COLUMN_NAMES column : all)
    {
        // Columns the sheet reports visible stay out of available, as do user columns (from
        // COL_USER_FIRST on) with an empty name.
        if (m_sheet.IsColVisible(column))
            continue;
        const CString name = settings->sGetColumnName(column);
        if (column >= COL_USER_FIRST && name.IsEmpty())
            continue;
        AddEntry(*m_pAvailable, name, column);
    }
    // If no item matches the unit's text, findText gives -1 and the combo is left without a
    // current item.
    m_pFreqUnit->setCurrentIndex(m_pFreqUnit->findText(
        ToQString(LexLoadString(static_cast<unsigned>(settings->m_nFreqUnit)))));
    m_pAmpUnit->setCurrentIndex(m_pAmpUnit->findText(
        ToQString(LexLoadString(static_cast<unsigned>(settings->m_nAmpUnit)))));
    UpdateButtons();
}

bool CListPageAttributes::bStoreSettings()
{
    CListSettings* settings = m_sheet.pGetSettings();
    // With no settings, nothing is stored and the result is true; a failed UpdateData returns
    // false and leaves the settings untouched.
    if (!settings || !UpdateData(true))
        return !settings;
    settings->m_bPageFlag1 = false;
    settings->m_bPageFlag3 = false;
    // The column list is emptied and then refilled at each row's index, so shown A, C, B gives the
    // order A, C, B.
    while (!settings->GetColumnNames().empty())
        settings->RemoveColumnNameAt(0);
    for (int n = 0; n < m_pShown->count(); ++n)
        settings->InsertColumnNameAt(static_cast<unsigned int>(n), ColumnOf(m_pShown->item(n)));
    return true;
}

bool CListPageAttributes::OnApply()
{
    return m_sheet.bPageApply(this);
}

void CListPageAttributes::OnCancel()
{
    m_sheet.WritePlacement();
}

void CListPageAttributes::OnAdd()
{
    // n advances only when the entry stays, because takeItem shifts later rows up. With rows 0 and
    // 1 of three selected, row 0 moves, the old row 1 is now row 0 and moves too, and the old row
    // 2 is then checked at 0.
    for (int n = 0; n < m_pAvailable->count();)
        if (m_pAvailable->item(n)->isSelected())
            MoveEntry(*m_pAvailable, n, *m_pShown);
        else
            ++n;
    Moved();
}

void CListPageAttributes::OnRemove()
{
    // With no current row (-1), nothing moves, but Moved still marks the page modified.
    const int nRow = m_pShown->currentRow();
    if (nRow >= 0)
        MoveEntry(*m_pShown, nRow, *m_pAvailable);
    Moved();
}

void CListPageAttributes::OnUp()
{
    const int nRow = m_pShown->currentRow();
    if (nRow > 0)
    {
        // The moved entry is made current again, so repeated Up presses keep moving it; row 0
        // cannot move.
        m_pShown->insertItem(nRow - 1, m_pShown->takeItem(nRow));
        m_pShown->setCurrentRow(nRow - 1);
    }
    Moved();
}

void CListPageAttributes::OnDown()
{
    const int nRow = m_pShown->currentRow();
    if (nRow >= 0 && nRow + 1 < m_pShown->count())
    {
        m_pShown->insertItem(nRow + 1, m_pShown->takeItem(nRow));
        m_pShown->setCurrentRow(nRow + 1);
    }
    Moved();
}

void CListPageAttributes::Moved()
{
    SetModified();
    UpdateButtons();
}

void CListPageAttributes::UpdateButtons()
{
    const int nRow = m_pShown->currentRow();
    // Add follows whether available has any entry, not whether one is selected.
    m_pAdd->setEnabled(m_pAvailable->count() > 0);
    m_pRemove->setEnabled(m_pShown->count() > 0);
    m_pUp->setEnabled(nRow > 0);
    m_pDown->setEnabled(nRow >= 0 && nRow + 1 < m_pShown->count());
}

void CListPageAttributes::AppendShown(const CString& header, COLUMN_NAMES column)
{
    AddEntry(*m_pShown, header, column);
    UpdateButtons();
}

void CListPageAttributes::RenameColumn(COLUMN_NAMES column, const CString& header)
{
    // A column may sit in either list, so both are searched; the cast gives the initializer list
    // the element type QListWidget*.
    for (QListWidget* list : {static_cast<QListWidget*>(m_pShown), m_pAvailable})
        if (const int nRow = RowOf(*list, column); nRow >= 0)
            list->item(nRow)->setText(ToQString(header));
}

void CListPageAttributes::RemoveColumn(COLUMN_NAMES column)
{
    for (QListWidget* list : {static_cast<QListWidget*>(m_pShown), m_pAvailable})
        if (const int nRow = RowOf(*list, column); nRow >= 0)
            delete list->takeItem(nRow);
    UpdateButtons();
}

LRESULT CListPageAttributes::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The drag list has already reordered its entries on a drop; the page only marks itself
    // modified and refreshes the buttons.
    if (message == WM_SELECTED_ITEM_DROPPED)
    {
        Moved();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}
