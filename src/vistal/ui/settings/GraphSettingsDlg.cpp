/*
 * Builds the graph settings sheet's four pages and ties them to a test and a graph settings
 * process. The three captioned constructors add the pages through AddPages, and the graph
 * constructor then passes its process straight to DisplayObject. DisplayObject copies the graph
 * view's settings into the process when the sheet is from the graph, then has each page show them.
 * bUpdateObject has each page store in page order and stops at the first refusal. The trace-name
 * loaders list the test's composite traces and, when embedded, the sequence's outputs before the
 * process. The placement is read and written under PLACEMENT_SECTION.
 */
#include "vistal/ui/settings/GraphSettingsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/SweepOutputNames.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/settings/GraphPageColors.h"
#include "vistal/ui/settings/GraphPageFonts.h"
#include "vistal/ui/settings/GraphPageLimitLines.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/SettingsPages.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <initializer_list>

namespace
{
// Tab text string numbers, passed to SetTexts in the same order the pages are added.
constexpr unsigned int IDS_SETTINGS_TAB = 3510;
constexpr unsigned int IDS_LIMIT_LINES_TAB = 3521;
constexpr unsigned int IDS_COLORS_TAB = 3517;
constexpr unsigned int IDS_FONTS_TAB = 3512;
} // namespace

// Registers the class so it can be made by its name; a sheet made that way runs the default
// constructor.
IMPLEMENT_DYNCREATE(CGraphSettingsDlg, CObject)

CGraphSettingsDlg::CGraphSettingsDlg(CSession* pSession, CGraphSettingsProcess& process,
                                     QWidget* pParent, const char* szCaption,
                                     unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage),
      m_bFromGraph(true)
{
    // The pages must exist before DisplayObject shows through them; m_bFromGraph is already true
    // from the initialiser, so the graph view's settings go into the process first.
    AddPages();
    DisplayObject(&process, pSession);
}

CGraphSettingsDlg::CGraphSettingsDlg(unsigned int nCaptionId, QWidget* pParent,
                                     unsigned int nFirstPage)
    : CPropertySheet(ToQString(LexLoadString(nCaptionId)), pParent, nFirstPage)
{
    AddPages();
}

CGraphSettingsDlg::CGraphSettingsDlg(const char* szCaption, QWidget* pParent,
                                     unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage)
{
    AddPages();
}

CGraphSettingsDlg::CGraphSettingsDlg() : CPropertySheet(QString(), nullptr, 0)
{
    // The pages are built but not added: each is given the sheet as its Qt parent, so it is
    // deleted with the sheet, and hidden so it does not draw as a loose child.
    MakePages();
    for (QWidget* page : std::initializer_list<QWidget*>{m_pSettingsPage, m_pLimitLinesPage,
                                                         m_pColorsPage, m_pFontsPage})
    {
        page->setParent(this);
        page->hide();
    }
}

CGraphSettingsDlg::~CGraphSettingsDlg() = default;

void CGraphSettingsDlg::MakePages()
{
    setObjectName(QStringLiteral("GraphSettingsDlg"));
    // Each page receives the sheet only as its IGraphSettingsData base.
    m_pSettingsPage = new CGraphPageSettings(*this);
    m_pLimitLinesPage = new CGraphPageLimitLines(*this);
    m_pColorsPage = new CGraphPageColors(*this);
    m_pFontsPage = new CGraphPageFonts(*this);
}

void CGraphSettingsDlg::AddPages()
{
    MakePages();
    AddPage(m_pSettingsPage);
    AddPage(m_pLimitLinesPage);
    AddPage(m_pColorsPage);
    AddPage(m_pFontsPage);
}

void CGraphSettingsDlg::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // The tab texts must stay in the AddPage order used in AddPages.
    SetTexts(IDS_CAPTION, {IDS_SETTINGS_TAB, IDS_LIMIT_LINES_TAB, IDS_COLORS_TAB, IDS_FONTS_TAB});
}

void CGraphSettingsDlg::DisplayObject(CGraphSettingsProcess* pProcess, CSession* pSession)
{
    m_pProcess = pProcess;
    m_pSession = pSession;
    // A null process is still kept, replacing any earlier one, and no page is asked to show.
    if (!pProcess)
        return;
    // From the graph, the composite trace view's present settings overwrite the process's settings
    // before the pages show them; without such a view the process keeps its own.
    if (m_bFromGraph)
        if (auto* view = dynamic_cast<CCompositeTraceView*>(pGetGraphView()))
            view->GetGraphSettings(pProcess->GetGraphSettings());
    settings_pages::Show(m_pSettingsPage);
    settings_pages::Show(m_pLimitLinesPage);
    settings_pages::Show(m_pColorsPage);
    settings_pages::Show(m_pFontsPage);
}

bool CGraphSettingsDlg::bUpdateObject()
{
    // The chain stops at the first page that refuses, and later pages are not asked to store;
    // nFailed is that page's index in AddPage order. For example, if limit lines refuse after
    // settings stored, the result is 1; if every page stores, it is -1.
    const int nFailed = !settings_pages::bStored(m_pSettingsPage)     ? 0
                        : !settings_pages::bStored(m_pLimitLinesPage) ? 1
                        : !settings_pages::bStored(m_pColorsPage)     ? 2
                        : !settings_pages::bStored(m_pFontsPage)      ? 3
                                                                      : -1;
    if (nFailed < 0)
        return true;
    // Makes the refusing page current so the user is left on it.
    SetActivePage(nFailed);
    return false;
}

std::vector<CString> CGraphSettingsDlg::TraceNames(bool bIncludeAB) const
{
    std::vector<CString> names;
    m_pSession->GetCompositeTraceNames(names);
    // Without A-B, removes names whose trace is of type TRACETYPE_AB; a name whose trace cannot be
    // found stays listed.
    if (!bIncludeAB)
        std::erase_if(names,
                      [this](const CString& name)
                      {
                          CCompositeTrace* trace = m_pSession->pGetCompositeTrace(name);
                          return trace && trace->eGetType() == TRACETYPE_AB;
                      });
    // Embedded, adds the collected outputs, skipping empty names and names already listed, so an
    // output sharing a test trace's name appears once.
    if (!m_bFromGraph)
    {
        std::vector<CString> outputs;
        if (CSequence* sequence = m_pSession->pGetSequence())
            bCollectTraceOutputs(sequence, m_pProcess, bIncludeAB, outputs);
        for (const CString& name : outputs)
            if (!name.IsEmpty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    return names;
}

void CGraphSettingsDlg::LoadCompositeTraceNames(QListWidget& list, bool bCheck, bool bIncludeAB)
{
    // Both are needed, since TraceNames dereferences the test; without them the list is left as it
    // was.
    if (!m_pSession || !m_pProcess)
        return;
    const std::vector<CString> names = TraceNames(bIncludeAB);
    // Refills from scratch, with every item checkable and starting unchecked.
    list.clear();
    for (const CString& name : names)
    {
        auto* item = new QListWidgetItem(ToQString(name), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Checks are applied only when asked; embedded, only when the test also has a sequence.
    if (!bCheck || (!m_bFromGraph && !m_pSession->pGetSequence()))
        return;
    // An item is checked when its text matches a name in m_CompositeTraces exactly; names in the
    // settings that are not listed are ignored.
    const auto& shown = m_pProcess->GetGraphSettings().m_CompositeTraces;
    for (int n = 0; n < list.count(); ++n)
    {
        QListWidgetItem* item = list.item(n);
        const CString name = FromQString(item->text());
        if (std::find(shown.begin(), shown.end(), name) != shown.end())
            item->setCheckState(Qt::Checked);
    }
}

void CGraphSettingsDlg::LoadCompositeTraceNames(QComboBox& combo)
{
    if (!m_pSession || !m_pProcess)
        return;
    // Same names as the list, always without A-B traces.
    combo.clear();
    for (const CString& name : TraceNames(false))
        combo.addItem(ToQString(name));
}

void CGraphSettingsDlg::LoadCapturedViewNames(QListWidget& list)
{
    if (!m_pSession)
        return;
    // Appends without clearing the list, so a second call lists every capture twice.
    std::vector<CString> names;
    m_pSession->GetGraphCaptureNames(names);
    for (const CString& name : names)
        list.addItem(ToQString(name));
}

bool CGraphSettingsDlg::bGetGraphColour(int nElement, unsigned long& colour) const
{
    const auto* view = dynamic_cast<const CCompositeTraceView*>(pGetGraphView());
    if (!view)
        return false;
    // Any element other than background or grid, including an out-of-range one, reads the text
    // colour.
    colour = nElement == CGraphPageColors::ELEMENT_BACKGROUND ? view->GetBackgroundColor()
             : nElement == CGraphPageColors::ELEMENT_GRID     ? view->GetGridColor()
                                                              : view->GetTextColor();
    return true;
}

void CGraphSettingsDlg::ReadPlacement()
{
    RestorePlacement(this, PLACEMENT_SECTION);
    setUpdatesEnabled(false);
}

void CGraphSettingsDlg::WritePlacement()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
}

// Closing only writes the placement; nothing is stored and the process is not run.
void CGraphSettingsDlg::OnClose()
{
    WritePlacement();
}
