/*
 * Implements the list settings sheet over IListSettingsData. It creates the four pages before any
 * object is given. DisplayObject records the process and test and lets each page with a window
 * show the settings. bUpdateObject stores the pages in order, and bApplySettings starts the
 * process only after that succeeds. bPageApply makes sure that, of the pages receiving Apply, only
 * the first with a window does this.
 */
#include "vistal/ui/settings/ListSettingsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/PropertyPage.h"
#include "vistal/ui/settings/ListPageAttributes.h"
#include "vistal/ui/settings/ListPageFonts.h"
#include "vistal/ui/settings/ListPageLimitLines.h"
#include "vistal/ui/settings/ListPageSignals.h"
#include "vistal/ui/settings/SettingsPages.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>

#include <algorithm>

// This is the only constructor that sets interactive mode and receives the process at once.
CListSettingsDlg::CListSettingsDlg(CSession* pSession, CListSettingsProcess& process,
                                   QWidget* pParent, const char* szCaption, unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage),
      m_bInteractive(true)
{
    // The pages must exist before DisplayObject shows them.
    SetPropertyPages();
    DisplayObject(&process, pSession);
}

CListSettingsDlg::CListSettingsDlg(unsigned int nCaptionId, QWidget* pParent,
                                   unsigned int nFirstPage)
    : CPropertySheet(ToQString(LexLoadString(nCaptionId)), pParent, nFirstPage)
{
    SetPropertyPages();
}

CListSettingsDlg::CListSettingsDlg(const char* szCaption, QWidget* pParent, unsigned int nFirstPage)
    : CPropertySheet(QString::fromUtf8(szCaption ? szCaption : ""), pParent, nFirstPage)
{
    SetPropertyPages();
}

CListSettingsDlg::~CListSettingsDlg() = default;

void CListSettingsDlg::SetPropertyPages()
{
    setObjectName(QStringLiteral("ListSettingsDlg"));
    m_pAttributes = new CListPageAttributes(*this);
    m_pSignals = new CListPageSignals(*this);
    m_pLimitLines = new CListPageLimitLines(*this);
    m_pFonts = new CListPageFonts(*this);
    AddPage(m_pAttributes);
    AddPage(m_pSignals);
    AddPage(m_pLimitLines);
    AddPage(m_pFonts);
}

void CListSettingsDlg::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // Sets the caption and the four tab texts, in AddPage order.
    SetTexts(IDS_CAPTION, {487, 485, 486, 3527});
}

void CListSettingsDlg::DisplayObject(CListSettingsProcess* pProcess, CSession* pSession)
{
    m_pProcess = pProcess;
    m_pSession = pSession;
    // With a null process the pages are not refreshed, and pGetSettings returns null.
    if (!pProcess)
        return;
    settings_pages::Show(m_pAttributes);
    settings_pages::Show(m_pSignals);
    settings_pages::Show(m_pLimitLines);
    settings_pages::Show(m_pFonts);
}

bool CListSettingsDlg::bUpdateObject()
{
    // nFailed is the AddPage index of the first page that refuses, or -1. The chain stops at the
    // first refusal, so later pages are not stored.
    const int nFailed = !settings_pages::bStored(m_pAttributes)   ? 0
                        : !settings_pages::bStored(m_pSignals)    ? 1
                        : !settings_pages::bStored(m_pLimitLines) ? 2
                        : !settings_pages::bStored(m_pFonts)      ? 3
                                                                  : -1;
    if (nFailed >= 0)
    {
        SetActivePage(nFailed);
        return false;
    }
    // Checked after every page has stored, so a filter page with no window forces No Change.
    if (!m_pSignals->bHasWindow())
        if (CListSettings* settings = pGetSettings())
            settings->m_bNoChange = true;
    return true;
}

bool CListSettingsDlg::bApplySettings()
{
    // Partly stored settings are never applied.
    if (!bUpdateObject())
        return false;
    if (m_pProcess)
        m_pProcess->Start();
    return true;
}

bool CListSettingsDlg::bPageApply(const CPropertyPage* pPage)
{
    // Finds the first page with a window; any other page returns true without storing. When no
    // page has a window, the loop ends and the sheet applies.
    for (int n = 0; n < GetPageCount(); ++n)
        if (GetPage(n)->bHasWindow())
        {
            if (GetPage(n) != pPage)
                return true;
            break;
        }
    const bool bApplied = bApplySettings();
    WritePlacement();
    return bApplied;
}

void CListSettingsDlg::LoadLimitLineNames(QComboBox& box)
{
    // Without a test and a process, both the box and the working copy keep their contents.
    if (!m_pSession || !m_pProcess)
        return;
    m_margins.clear();
    m_pProcess->GetListSettings().GetLimitMargin(m_margins);
    box.clear();
    for (const CLimitMargin& margin : m_margins)
        box.addItem(ToQString(margin.sGetName()));
    if (box.count() > 0)
        box.setCurrentIndex(0);
}

bool CListSettingsDlg::IsColVisible(COLUMN_NAMES column) const
{
    int index = 0;
    // index is only an output; a column counts as visible when the settings report a position for
    // it.
    return m_pProcess && m_pProcess->GetListSettings().bGetColumnNameIndex(column, index);
}

CListSettings* CListSettingsDlg::pGetSettings() const
{
    return m_pProcess ? &m_pProcess->GetListSettings() : nullptr;
}

CMessageTarget* CListSettingsDlg::pGetSignalListView() const
{
    return pGetListView();
}

void CListSettingsDlg::ReadPlacement()
{
    RestorePlacement(this, PLACEMENT_SECTION);
}

void CListSettingsDlg::WritePlacement()
{
    bWriteDisplayToRegistry(this, PLACEMENT_SECTION);
}

void CListSettingsDlg::OnClose()
{
    WritePlacement();
}
