/*
 * Builds three columns, each a group box with a list and a colour picker, for traces, limit lines
 * and graph elements. ShowSettings fills them from the session and the graph settings process.
 * Choosing an entry sets its picker from the session or from the sheet's graph colour, while a
 * picker click only marks the page modified. DoDataExchange moves the picker colours to and from
 * the members, and bStoreSettings runs it before it copies the members into the process's
 * CGraphSettings. Showing needs both the process and the session; storing needs only the process.
 */
#include "vistal/ui/settings/GraphPageColors.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/LimitLine.h"
#include "vistal/ui/settings/IGraphSettingsData.h"
#include "widgery/ui/ColourPicker.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>

namespace
{
// Group boxes and their texts: "Traces", "Limit Lines", "Graph Background,
// Grid, and Text".
constexpr std::pair<int, unsigned int> GROUPS[] = {{1436, 419}, {1437, 348}, {1438, 3511}};
// The element list's texts by position: "Background", "Grid", "Text in graph".
constexpr unsigned int ELEMENT_TEXTS[] = {3519, 3518, 3520};

// Fills the sorted list with the names and selects the one named, else the
// first.
void fillList(QListWidget& list, const std::vector<CString>& names, const CString& selected)
{
    // Clearing first lets the list be refilled on each show without duplicates. Items land sorted
    // because the list has sorting enabled, so the name is looked up only after all items are in.
    list.clear();
    for (const CString& name : names)
        list.addItem(new CReadingOrderItem(ToQString(name)));
    // The match must be exact. A missing name falls back to row 0, and an empty list is left with
    // no current item, which the select handlers check for.
    const QList<QListWidgetItem*> found = list.findItems(ToQString(selected), Qt::MatchExactly);
    if (!found.isEmpty())
        list.setCurrentItem(found.front());
    else if (list.count() > 0)
        list.setCurrentRow(0);
}

// Gives an empty string when no item is current.
CString selectedText(const QListWidget& list)
{
    const QListWidgetItem* item = list.currentItem();
    return item ? FromQString(item->text()) : CString();
}
} // namespace

CGraphPageColors::CGraphPageColors(IGraphSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    // Each tuple holds a list id, a picker id and the members that receive the new widgets. The
    // column index also picks the group id from GROUPS, so this order must follow GROUPS.
    const std::tuple<int, int, QListWidget**, CColourPicker**> parts[] = {
        {IDC_TRACES, IDC_TRACE_COLOUR, &m_pTraces, &m_pTracePicker},
        {IDC_LIMITS, IDC_LIMIT_COLOUR, &m_pLimits, &m_pLimitPicker},
        {IDC_ELEMENTS, IDC_ELEMENT_COLOUR, &m_pElements, &m_pElementPicker}};
    int column = 0;
    for (const auto& [nList, nPicker, ppList, ppPicker] : parts)
    {
        auto* group = new QGroupBox(this);
        group->setObjectName(QString::number(GROUPS[column].first));
        auto* inner = new QVBoxLayout(group);
        *ppList = new QListWidget(group);
        (*ppList)->setObjectName(QString::number(nList));
        (*ppList)->setSortingEnabled(true);
        *ppPicker = new CColourPicker(group);
        (*ppPicker)->setObjectName(QString::number(nPicker));
        (*ppPicker)->SetColour(0xFF0000);
        inner->addWidget(*ppList, 1);
        inner->addWidget(*ppPicker);
        layout->addWidget(group, 0, column);
        layout->setColumnStretch(column++, 1);
        // The chosen colour reaches the members only through DoDataExchange at store time.
        connect(*ppPicker, &QPushButton::clicked, this, [this] { SetModified(); });
    }
    // These also fire while fillList refills and selects, so a picker can change before
    // ShowSettings calls the handlers itself.
    connect(m_pTraces, &QListWidget::currentRowChanged, this, [this] { OnSelectTrace(); });
    connect(m_pLimits, &QListWidget::currentRowChanged, this, [this] { OnSelectLimit(); });
    connect(m_pElements, &QListWidget::currentRowChanged, this, [this] { OnSelectElement(); });
}

CGraphPageColors::~CGraphPageColors() = default;

void CGraphPageColors::OnInitDialog()
{
    // Without a process, the lists stay empty and the pickers keep their first colour.
    if (m_sheet.pGetGSP())
        ShowSettings();
}

void CGraphPageColors::SetFormText()
{
    for (const auto& [nId, nText] : GROUPS)
        findChild<QGroupBox*>(QString::number(nId))->setTitle(ToQString(LexLoadString(nText)));
}

void CGraphPageColors::ShowSettings()
{
    // If either the process or the session is missing, the page returns and leaves its lists as
    // they were.
    CGraphSettingsProcess* pProcess = m_sheet.pGetGSP();
    CSession* pSession = m_sheet.pGetSession();
    if (!pProcess || !pSession)
        return;
    const CGraphSettings& settings = pProcess->GetGraphSettings();
    std::vector<CString> names;
    pSession->GetCompositeTraceNames(names);
    fillList(*m_pTraces, names, settings.m_strTraceColorName);
    names.clear();
    pSession->GetLimitLineNames(names);
    fillList(*m_pLimits, names, settings.m_strLimitColorName);

    // The process's colours come first. The sheet is then given each one by reference and may
    // replace it; its bool result is not used here.
    m_crBackground = settings.m_crBackgroundColor;
    m_crGrid = settings.m_crGridColor;
    m_crText = settings.m_crTextColor;
    m_sheet.bGetGraphColour(ELEMENT_BACKGROUND, m_crBackground);
    m_sheet.bGetGraphColour(ELEMENT_GRID, m_crGrid);
    m_sheet.bGetGraphColour(ELEMENT_TEXT, m_crText);
    std::vector<CString> elements;
    for (unsigned int nText : ELEMENT_TEXTS)
        elements.push_back(LexLoadString(nText));
    // An empty name matches nothing, so the first row after sorting becomes current.
    fillList(*m_pElements, elements, CString());
    // These explicit calls set the trace and limit pickers even when filling did not change the
    // row and so fired no signal.
    OnSelectTrace();
    OnSelectLimit();
    // The element picker starts with the background colour. m_crElement is set to match, so a
    // store made before any exchange still holds a real colour.
    m_crElement = m_crBackground;
    m_pElementPicker->SetColour(m_crElement);
}

void CGraphPageColors::OnSelectTrace()
{
    // If the lookup fails, the picker keeps its previous colour.
    unsigned long colour = 0;
    CSession* pSession = m_sheet.pGetSession();
    if (pSession && m_pTraces->currentItem() &&
        pSession->GetColorForTraceName(selectedText(*m_pTraces), colour))
        m_pTracePicker->SetColour(colour);
}

void CGraphPageColors::OnSelectLimit()
{
    CSession* pSession = m_sheet.pGetSession();
    if (!pSession || !m_pLimits->currentItem())
        return;
    // An unknown name gives null and leaves the picker unchanged.
    if (const CLimitLine* pLine = pSession->pGetLimitLine(selectedText(*m_pLimits)))
        m_pLimitPicker->SetColour(pLine->GetColor());
}

void CGraphPageColors::OnSelectElement()
{
    const QListWidgetItem* item = m_pElements->currentItem();
    if (!item)
        return;
    // The entry is matched by its shown text against each lexicon string, so the index n names the
    // element whatever row sorting put it in.
    for (int n = 0; n < static_cast<int>(std::size(ELEMENT_TEXTS)); ++n)
        if (item->text() == ToQString(LexLoadString(ELEMENT_TEXTS[n])))
            m_pElementPicker->SetColour(ElementColour(n));
}

unsigned long CGraphPageColors::ElementColour(int nElement) const
{
    // Starts from the page's copy, then lets the sheet override it; for example, n = 1 starts from
    // m_crGrid.
    unsigned long colour = nElement == ELEMENT_BACKGROUND ? m_crBackground
                           : nElement == ELEMENT_GRID     ? m_crGrid
                                                          : m_crText;
    m_sheet.bGetGraphColour(nElement, colour);
    return colour;
}

void CGraphPageColors::DoDataExchange(CDataExchange* pDX)
{
    const std::pair<int, unsigned long*> pickers[] = {{IDC_TRACE_COLOUR, &m_crTrace},
                                                      {IDC_LIMIT_COLOUR, &m_crLimit},
                                                      {IDC_ELEMENT_COLOUR, &m_crElement}};
    for (const auto& [nId, pColour] : pickers)
    {
        // The picker exchange works on COLORREF, so each member goes through a local both ways: on
        // load the local carries the member's value out, and on save the picker's value comes back
        // in.
        COLORREF colour = static_cast<COLORREF>(*pColour);
        CColourPicker::DDX(pDX, nId, colour);
        *pColour = colour;
    }
}

bool CGraphPageColors::bStoreSettings()
{
    CGraphSettingsProcess* pProcess = m_sheet.pGetGSP();
    // With no process there is nothing to store, and true lets the sheet go on.
    if (!pProcess)
        return true;
    // A failed exchange stops the store and reports false.
    if (!UpdateData(true))
        return false;
    // With no current item, the name keeps its last stored value, which is empty at first.
    if (m_pLimits->currentItem())
        m_sLimitName = selectedText(*m_pLimits);
    if (m_pTraces->currentItem())
        m_sTraceName = selectedText(*m_pTraces);
    CGraphSettings& settings = pProcess->GetGraphSettings();
    settings.m_strLimitColorName = m_sLimitName;
    settings.m_strTraceColorName = m_sTraceName;
    settings.m_crLimitColor = m_crLimit;
    settings.m_crTraceColor = m_crTrace;
    settings.m_crGridColor = m_crGrid;
    settings.m_crBackgroundColor = m_crBackground;
    settings.m_crTextColor = m_crText;
    switch (m_pElements->currentRow())
    {
    case ELEMENT_BACKGROUND:
        settings.m_crBackgroundColor = m_crElement;
        break;
    case ELEMENT_GRID:
        settings.m_crGridColor = m_crElement;
        break;
    case ELEMENT_TEXT:
        settings.m_crTextColor = m_crElement;
        break;
    // A current row outside 0 to 2, such as -1 when nothing is current, changes no element.
    default:
        break;
    }
    return true;
}
