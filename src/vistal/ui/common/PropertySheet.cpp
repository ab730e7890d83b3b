/*
 * Builds the sheet as a tab widget above a right-aligned row of OK, Cancel, Apply and Help, and
 * drives the pages' lifetimes. Create loads every page's texts, makes the first page, gives all
 * pages the size of the largest and initialises the sheet; after that, a tab change makes each
 * page on its first view. Apply and OK walk the pages with windows in order and stop at the first
 * refusal, while Cancel and the close box cancel every page with a window. Each page's modified
 * mark goes through PageModified, which is the only place that switches Apply on or off.
 */
#include "vistal/ui/common/PropertySheet.h"

#include "lexicon/Lexicon.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/PropertyPage.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_APPLY = 1449;
} // namespace

CPropertySheet::CPropertySheet(const QString& caption, QWidget* pParent, unsigned int nFirstPage)
    : QDialog(pParent), m_nFirstPage(nFirstPage), m_bCaptionGiven(!caption.isEmpty())
{
    setWindowTitle(caption);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QString::number(IDC_TABS));
    auto makeButton = [this](int nId)
    {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(nId));
        // No button becomes default when it takes the focus; OK alone is default, so Enter runs
        // OnOK.
        button->setAutoDefault(false);
        return button;
    };
    m_pOk = makeButton(IDOK);
    m_pCancel = makeButton(IDCANCEL);
    m_pApply = makeButton(IDC_APPLY);
    m_pHelp = makeButton(IDC_HELP);
    m_pOk->setDefault(true);
    m_pApply->setEnabled(false);
    m_pApply->setText(ToQString(LexLoadString(IDS_APPLY)));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_pOk, m_pCancel, m_pApply, m_pHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApplyNow(); });
    connect(m_pHelp, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int page) { OnTabChanged(page); });
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    // Signals are blocked so that a tab added after the sheet is made does not create a page
    // through OnTabChanged.
    m_pTabs->blockSignals(true);
    m_pTabs->addTab(pPage, QString());
    m_pTabs->blockSignals(false);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    return m_pTabs->currentIndex();
}

void CPropertySheet::SetActivePage(int nPage)
{
    if (!GetPage(nPage))
        return;
    // Selecting the tab that is already current emits no currentChanged, so the handler is called
    // directly to create and activate the page.
    if (m_pTabs->currentIndex() == nPage)
        OnTabChanged(nPage);
    else
        m_pTabs->setCurrentIndex(nPage);
}

void CPropertySheet::SetPageTitle(int nPage, const char* szTitle)
{
    m_pTabs->setTabText(nPage, QString::fromUtf8(szTitle ? szTitle : ""));
}

void CPropertySheet::SetTexts(unsigned int nCaptionId, std::initializer_list<unsigned int> tabIds)
{
    if (!m_bCaptionGiven)
        setWindowTitle(ToQString(LexLoadString(nCaptionId)));
    int nPage = 0;
    for (unsigned int nId : tabIds)
        SetPageTitle(nPage++, LexLoadString(nId).c_str());
}

QString CPropertySheet::GetPageTitle(int nPage) const
{
    return m_pTabs->tabText(nPage);
}

void CPropertySheet::Create()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    // Every page's texts first, so that the sheet knows its largest page.
    for (CPropertyPage* page : m_pages)
        page->LoadTexts();
    // A first page out of range falls back to 0; for example, nFirstPage 4 with 3 pages starts on
    // page 0.
    const int nFirst = GetPage(static_cast<int>(m_nFirstPage)) ? static_cast<int>(m_nFirstPage) : 0;
    m_pTabs->blockSignals(true);
    m_pTabs->setCurrentIndex(nFirst);
    m_pTabs->blockSignals(false);
    if (CPropertyPage* page = GetPage(nFirst))
        page->Create();
    // Fitted after the first page's Create, so that page's values and lists count toward the
    // largest size.
    FitLargestPage();
    OnInitDialog();
    // OnSetActive comes after OnInitDialog, so the page sees a fully initialised sheet.
    if (CPropertyPage* page = GetPage(nFirst))
        page->OnSetActive();
}

void CPropertySheet::FitLargestPage()
{
    QSize largest(0, 0);
    for (const CPropertyPage* page : m_pages)
        largest = largest.expandedTo(page->sizeHint()).expandedTo(page->minimumSizeHint());
    for (CPropertyPage* page : m_pages)
        page->setMinimumSize(largest.expandedTo(page->minimumSize()));
}

int CPropertySheet::DoModal()
{
    Create();
    // Any exec result other than IDOK counts as cancelled.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CPropertySheet::OnInitDialog()
{
    if (GetRect().isValid())
        setGeometry(GetRect());
    setUpdatesEnabled(true);
    m_pOk->setText(ToQString(LexLoadString(button_texts::IDS_OK)));
    m_pCancel->setText(ToQString(LexLoadString(button_texts::IDS_CANCEL)));
    m_pHelp->setText(ToQString(LexLoadString(button_texts::IDS_HELP)));
}

void CPropertySheet::OnTabChanged(int nPage)
{
    // Tabs switched before the sheet is made only choose the first page.
    if (!m_bCreated)
        return;
    if (CPropertyPage* page = GetPage(nPage))
    {
        const bool bNew = !page->bHasWindow();
        page->Create();
        // A page whose lists made it larger still is the size of every page.
        if (bNew)
            FitLargestPage();
        page->OnSetActive();
    }
}

bool CPropertySheet::OnApplyNow()
{
    for (int n = 0; n < GetPageCount(); ++n)
    {
        CPropertyPage* page = m_pages[static_cast<size_t>(n)];
        // Read before each page's OnApply, so a page that switched tabs itself can be detected.
        const int nActive = GetActiveIndex();
        if (page->bHasWindow() && !page->OnApply())
        {
            // A page that refused shows itself unless it made another page
            // (the one to correct) current.
            if (GetActiveIndex() == nActive)
                SetActivePage(n);
            return false;
        }
    }
    // The marks are cleared only when every page accepted; PageModified then turns Apply off.
    for (CPropertyPage* page : m_pages)
        page->m_bModified = false;
    PageModified();
    return true;
}

void CPropertySheet::OnOK()
{
    if (OnApplyNow())
        done(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_pages)
        if (page->bHasWindow())
            page->OnCancel();
    done(IDCANCEL);
}

void CPropertySheet::closeEvent(QCloseEvent* e)
{
    OnClose();
    // The event is ignored; OnCancel closes the sheet through done, after running the pages'
    // OnCancel.
    e->ignore();
    OnCancel();
}

void CPropertySheet::OnHelp()
{
    // Without an application or a main window, Help does nothing.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}

bool CPropertySheet::bApplyEnabled() const
{
    return m_pApply->isEnabled();
}

void CPropertySheet::PageModified()
{
    bool bAny = false;
    for (const CPropertyPage* page : m_pages)
        bAny = bAny || page->bIsModified();
    m_pApply->setEnabled(bAny);
}
