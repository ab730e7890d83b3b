/*
 * Manages the user limit columns: the list control holds one record per defined column (header,
 * detector, limit line, column number), and a deque holds the free column numbers. ShowSettings
 * rebuilds both from the settings. Add, Replace and Delete change the list and, through the sheet,
 * keep the attributes page's column lists in step. bStoreSettings writes the list back to the
 * settings. Each button click marks the page modified before its handler runs, even when the
 * handler then changes nothing.
 */
#include "vistal/ui/settings/ListPageLimitLines.h"

#include "lexicon/Lexicon.h"
#include "support/ListSettings.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/settings/IListSettingsData.h"
#include "vistal/ui/settings/ListPageAttributes.h"
#include "vistal/ui/settings/SignalLimitColumnListCtrl.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr int LIST_LIMIT_DETECTORS = 4;

struct SFields
{
    CString header;
    CString detectorText;
    CString limitLine;
    int nDetector = 0;
    // Add and Replace act only when header, detector text and limit line are all non-empty.
    bool bComplete() const
    {
        return !header.IsEmpty() && !detectorText.IsEmpty() && !limitLine.IsEmpty();
    }
};
} // namespace

CListPageLimitLines::CListPageLimitLines(IListSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    const std::pair<int, QWidget*> fields[] = {
        {1078, WithControlId(new QLineEdit(this), IDC_HEADER)},
        {1080, WithControlId(new QComboBox(this), IDC_DETECTOR)},
        {1081, WithControlId(new QComboBox(this), IDC_LIMIT_LINE)}};
    // Labels go in row 0 and their fields in row 1; the list spans all three columns in row 2, and
    // the buttons sit in row 3.
    int column = 0;
    for (const auto& [nLabel, field] : fields)
    {
        layout->addWidget(WithControlId(new QLabel(this), nLabel), 0, column);
        layout->addWidget(field, 1, column++);
    }
    m_pList = WithControlId(new CSignalLimitColumnListCtrl(this), IDC_LIST);
    layout->addWidget(m_pList, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, void (CListPageLimitLines::*)()> commands[] = {
        {IDC_ADD, &CListPageLimitLines::OnAdd},
        {IDC_REPLACE, &CListPageLimitLines::OnReplace},
        {IDC_DELETE, &CListPageLimitLines::OnDelete}};
    for (const auto& [nId, handler] : commands)
    {
        auto* button = WithControlId(new QPushButton(this), nId);
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler]
                {
                    SetModified();
                    (this->*handler)();
                });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0, 1, 3);

    m_pList->SetClickHandler(
        [this](const SLimitColumn& record)
        {
            findChild<QLineEdit*>(QString::number(IDC_HEADER))
                ->setText(ToQString(record.strHeader));
            auto* detector = findChild<QComboBox*>(QString::number(IDC_DETECTOR));
            // A text the combo does not hold gives index -1 and leaves that combo with no
            // selection.
            detector->setCurrentIndex(detector->findText(ToQString(record.strDetectorText)));
            auto* limit = findChild<QComboBox*>(QString::number(IDC_LIMIT_LINE));
            limit->setCurrentIndex(limit->findText(ToQString(record.strLimitLine)));
        });
}

CListPageLimitLines::~CListPageLimitLines() = default;

void CListPageLimitLines::OnInitDialog()
{
    auto* detector = findChild<QComboBox*>(QString::number(IDC_DETECTOR));
    for (const LEXLISTITEM& item : LexGetPredefinedList(LIST_LIMIT_DETECTORS))
        detector->addItem(ToQString(item.sText), item.nValue);
    detector->setCurrentIndex(detector->count() > 0 ? 0 : -1);
    m_sheet.LoadLimitLineNames(*findChild<QComboBox*>(QString::number(IDC_LIMIT_LINE)));
    if (m_sheet.pGetLSP())
        ShowSettings();
}

void CListPageLimitLines::SetFormText()
{
    SetFormTexts(*this, {{1078, 461},
                         {1080, 462},
                         {1081, 348},
                         {IDC_ADD, 1444},
                         {IDC_REPLACE, 1460},
                         {IDC_DELETE, 1445}});
}

void CListPageLimitLines::ShowSettings()
{
    const CListSettings* settings = m_sheet.pGetSettings();
    if (!settings)
        return;
    m_free.clear();
    m_pList->RemoveAll();
    // Columns without data or with an empty header are free; scanning upward fills m_free in
    // ascending order. With the first and third user columns defined, Add hands out the second one
    // first.
    for (int column = COL_USER_FIRST; column <= COL_USER_LAST; ++column)
    {
        const CListUserData* data = settings->pGetUserData(static_cast<COLUMN_NAMES>(column));
        if (!data || data->sGetHeaderName().IsEmpty())
        {
            m_free.push_back(column);
            continue;
        }
        m_pList->AddColumnItem({data->sGetHeaderName(), data->sGetLimitLine(),
                                LexLoadString(static_cast<unsigned int>(data->eGetDetector())),
                                static_cast<int>(data->eGetDetector()), column});
    }
}

bool CListPageLimitLines::bStoreSettings()
{
    CListSettings* settings = m_sheet.pGetSettings();
    if (!settings || !UpdateData(true))
        return !settings;
    m_pList->UpdateListSettings(*settings);
    return true;
}

namespace
{
SFields ReadFields(const QWidget& page)
{
    SFields fields;
    fields.header = FromQString(
        page.findChild<QLineEdit*>(QString::number(CListPageLimitLines::IDC_HEADER))->text());
    auto* detector = page.findChild<QComboBox*>(QString::number(CListPageLimitLines::IDC_DETECTOR));
    fields.detectorText = FromQString(detector->currentText());
    // With no current item, the invalid data converts to 0.
    fields.nDetector = detector->currentData().toInt();
    fields.limitLine =
        FromQString(page.findChild<QComboBox*>(QString::number(CListPageLimitLines::IDC_LIMIT_LINE))
                        ->currentText());
    return fields;
}
} // namespace

void CListPageLimitLines::OnAdd()
{
    const SFields fields = ReadFields(*this);
    if (fields.bComplete())
    {
        // The early return skips clearing the header, so the typed text stays after the warning.
        if (m_free.empty())
        {
            CMessageBoxRequest request;
            request.sText = LexLoadString(IDS_NO_FREE_COLUMN);
            request.sCaption = LexLoadString(IListSettingsData::IDS_CAPTION);
            request.nType = MB_OK | MB_ICONEXCLAMATION;
            request.nId = IDS_NO_FREE_COLUMN;
            request.pParent = this;
            user_messages::Get().nMessageBox(request);
            return;
        }
        const int nColumn = m_free.front();
        m_free.pop_front();
        m_pList->AddColumnItem(
            {fields.header, fields.limitLine, fields.detectorText, fields.nDetector, nColumn});
        m_sheet.GetAttributesPage().AppendShown(fields.header, static_cast<COLUMN_NAMES>(nColumn));
    }
    // The header is cleared after a successful add and after incomplete input.
    findChild<QLineEdit*>(QString::number(IDC_HEADER))->clear();
}

void CListPageLimitLines::OnReplace()
{
    const SFields fields = ReadFields(*this);
    int nColumn = 0;
    // bReplaceSelected reports the replaced record's column through nColumn; only then is that
    // column renamed on the attributes page.
    if (fields.bComplete() &&
        m_pList->bReplaceSelected(fields.header, fields.detectorText, fields.limitLine,
                                  fields.nDetector, nColumn))
        m_sheet.GetAttributesPage().RenameColumn(static_cast<COLUMN_NAMES>(nColumn), fields.header);
}

void CListPageLimitLines::OnDelete()
{
    int nColumn = 0;
    if (m_pList->bDeleteSelected(nColumn))
    {
        m_sheet.GetAttributesPage().RemoveColumn(static_cast<COLUMN_NAMES>(nColumn));
        // The freed column goes to the back, so it is handed out after columns that were already
        // free.
        m_free.push_back(nColumn);
    }
    findChild<QLineEdit*>(QString::number(IDC_HEADER))->clear();
}

bool CListPageLimitLines::OnApply()
{
    return m_sheet.bPageApply(this);
}
