#include "mainapp/MainFrame.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "mainapp/CommandLogger.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GfxSplitterWnd.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainAppTexts.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/OutsidePrograms.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Session.h"
#include "toolwell/ui/PaneStatusBar.h"
#include "vistal/ui/common/SwapView.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ToolBarEx.h"
#include "widgery/ui/WindowStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace
{
// "Z3107K"
constexpr unsigned int IDS_CAPTION = 1501;
// "Signal Path", "Tune", "Demod"
constexpr unsigned int IDS_SIGNAL_PATH = 368;
constexpr unsigned int IDS_TUNE = 561;
constexpr unsigned int IDS_DEMOD = 562;
// "Test Sequence", "Measure", "Sweep": the run selections in their order.
constexpr std::array<unsigned int, 3> RUN_SELECTIONS = {369, 851, 1093};
// "CAP", "NUM", "SCRL": the lock-key indicators of the status bar.
constexpr std::array<unsigned int, 3> LOCK_INDICATORS = {59137, 59138, 59139};
constexpr unsigned int IDI_MAIN = 129;
// The width of the status bar's plain pane, in average characters.
constexpr int PROGRESS_PANE_CHARS = 30;

// The tool-bar buttons the controls take the place of.
constexpr unsigned int ID_RUN_SELECTION_PLACE = 32920;
constexpr unsigned int ID_PATH_LABEL_PLACE = 32943;
constexpr unsigned int ID_ACTIVE_PATH_PLACE = 32857;
constexpr unsigned int ID_TUNE_PLACE = 32916;
constexpr unsigned int ID_DEMOD_PLACE = 32917;

constexpr std::uint32_t COMBO_STYLE =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS;

// The buttons of each tool bar (0: a separator), in the order of
// CMainFrame::TOOLBAR_IDS: file and edit, views, receiver, run.
const std::array<std::vector<unsigned int>, 4> TOOLBAR_BUTTONS = {{
    {32771, 32772, 32773, 0, 32919, 32783, 32785},
    {32793, 0, 32801, 32802},
    {ID_PATH_LABEL_PLACE, ID_ACTIVE_PATH_PLACE, 0, ID_TUNE_PLACE, ID_DEMOD_PLACE, 0, 32944, 32945},
    {ID_RUN_SELECTION_PLACE, 0, 32790, 32791, 32792},
}};

// A command's caption without its accelerator mark and key text.
QString ButtonText(unsigned int nId)
{
    QString text = ToQString(LexLoadString(nId));
    text = text.left(text.indexOf('\t'));
    return text.remove('&');
}
} // namespace

CMainFrame::CMainFrame(std::function<void()> onClose, CMainAppApp* pApp)
    : m_onClose(std::move(onClose)), m_pApp(pApp)
{
    setWindowTitle(ToQString(LexLoadString(mainapp_texts::IDS_APP_NAME)));
    resize(1024, 768);
    OnCreateClient();
    AddRunCommands();
    AddLayoutCommands();
    AddReceiverCommands();
    AddEditCommands();
    AddReceiverToolCommands();
    AddSessionCommands();
    if (m_pApp)
    {
        m_pFileCommands = std::make_unique<CTestFileCommands>(*this, *m_pApp);
        m_pFileCommands->AddCommands(m_commands);
        m_pOutputCommands = std::make_unique<COutputCommands>(*this, *m_pApp);
        m_pOutputCommands->AddCommands(m_commands);
    }
}

CMainFrame::~CMainFrame()
{
    command_logger::AskToQuit();
    // The bar goes with the window's children, after the image list.
    if (m_pOutlookBar)
        m_pOutlookBar->SetImageList(nullptr, CGfxOutBarCtrl::fLargeIconList);
}

int CMainFrame::OnCreate(unsigned int nMenuId)
{
    // The small and the large picture of the main icon.
    QIcon icon = LexLoadIcon(IDI_MAIN, 16, 16);
    const QIcon large = LexLoadIcon(IDI_MAIN, 32, 32);
    if (!large.isNull())
        icon.addPixmap(large.pixmap(32, 32));
    setWindowIcon(icon);

    m_menu = LexLoadMenu(nMenuId, this);
    if (!m_menu)
        return -1;
    for (QAction* action : m_menu->actions())
        menuBar()->addAction(action);
    m_commands.Attach(m_menu, [this](UINT nId) { OnCommand(nId); });
    ShowMenuKeys();
    // F10 opens the menu bar at its first menu, as on the desktop.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    QObject::connect(menuKey, &QShortcut::activated, this,
                     [this]
                     {
                         const QList<QAction*> menus = menuBar()->actions();
                         if (!menus.isEmpty())
                             menuBar()->setActiveAction(menus.front());
                     });
    // The file, edit and view menus get their dynamic entries as they open.
    const QList<QAction*> popups = m_menu->actions();
    for (int i = 0; i <= 2 && i < popups.size(); ++i)
        if (QMenu* popup = popups[i]->menu())
            QObject::connect(popup, &QMenu::aboutToShow, this,
                             [this, popup, i] { OnInitMenuPopup(popup, i); });
    if (!bCreateToolBars() || !bCreateStatusBar())
        return -1;

    setWindowTitle(ToQString(LexLoadString(IDS_CAPTION)));
    CreateToolBarControls();
    LoadToolbarState();
    RestoreWindowPlacement(nullptr, "MainWindowPos");

    if (m_pSetupSummary)
    {
        m_pSetupSummary->SetModelessFlag(true);
        if (m_pSetupSummary->bCreate(IDD_SETUP_SUMMARY))
            m_pSetupSummary->Hide();
        RestoreWindowPlacement(m_pSetupSummary->pGetWindow(), "SetupSummaryPos", IDD_SETUP_SUMMARY);
    }
    return 0;
}

void CMainFrame::ShowSetupHelpView(CMeasurementResources* pResources)
{
    if (!m_pSetupView)
        return;
    if (!pResources)
    {
        m_pSetupView->Display(nullptr, nullptr, nullptr, IDH_TEST_SETUPS);
        return;
    }
    m_pSetupView->Display(m_pApp ? m_pApp->m_pSession : nullptr, pResources,
                          m_pApp ? m_pApp->pGetTreeNodePair() : nullptr, IDH_TEST_SETUPS);
}

bool CMainFrame::bCreateToolBars()
{
    for (size_t i = 0; i < TOOLBAR_IDS.size(); ++i)
    {
        auto* bar = new CToolBarEx(this);
        bar->setObjectName(QString::number(TOOLBAR_IDS[i]));
        bar->SetBarID(TOOLBAR_IDS[i]);
        bar->SetOwner(this);
        std::vector<CToolBarEx::BUTTON> buttons;
        for (unsigned int nId : TOOLBAR_BUTTONS[i])
            buttons.push_back(
                {nId, nId ? LexLoadIcon(nId, 16, 16) : QIcon(), nId ? ButtonText(nId) : QString()});
        bar->SetButtons(buttons);
        if (bar->GetCount() != static_cast<int>(buttons.size()))
        {
            delete bar;
            return false;
        }
        // The run bar takes a row of its own, so that its controls are not
        // folded away in a narrow window; where the receiver bar goes is
        // decided when the tool-bar state is loaded.
        if (TOOLBAR_IDS[i] == 183)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars[i] = bar;
    }
    return true;
}

bool CMainFrame::bCreateStatusBar()
{
    // Pane 0 is the message text (showMessage); pane 1 is a plain pane, where
    // a running test shows its progress bar.
    auto* bar = new CPaneStatusBar({fontMetrics().averageCharWidth() * PROGRESS_PANE_CHARS}, this);
    setStatusBar(bar);
    for (unsigned int nId : LOCK_INDICATORS)
    {
        auto* indicator = new QLabel(ToQString(LexLoadString(nId)), bar);
        indicator->setObjectName(QString::number(nId));
        bar->addPermanentWidget(indicator);
    }
    return true;
}

CToolBarEx* CMainFrame::pGetToolBar(unsigned int nBarId) const
{
    for (size_t i = 0; i < TOOLBAR_IDS.size(); ++i)
        if (TOOLBAR_IDS[i] == nBarId)
            return m_toolBars[i];
    return nullptr;
}

// The label and box widths come from the bar's average character width, and
// are never narrower than their text needs in the font in use.
void CMainFrame::CreateToolBarControls()
{
    CToolBarEx* receiverBar = pGetToolBar(170);
    CToolBarEx* runBar = pGetToolBar(183);
    const int w = receiverBar->GetTextWidth();
    const int h = receiverBar->GetTextHeight();

    m_comboRunSelection = new CFlatComboBox(runBar);
    runBar->CreateCombo(COMBO_STYLE, ID_RUN_SELECTION_PLACE, IDC_RUN_SELECTION, m_comboRunSelection,
                        120, 200);
    // A pick the command refuses (told) leaves the box showing the
    // selection in force.
    QObject::connect(m_comboRunSelection, &QComboBox::activated, this,
                     [this]
                     {
                         OnCommand(IDC_RUN_SELECTION);
                         const int shown = m_comboRunSelection->findText(ToQString(m_sRunSelection),
                                                                         Qt::MatchExactly);
                         if (shown >= 0)
                             m_comboRunSelection->setCurrentIndex(shown);
                     });
    FillRunSelectionCombo();

    const CString pathText = LexLoadString(IDS_SIGNAL_PATH);
    m_staticPathLabel = new QLabel(receiverBar);
    receiverBar->CreateStatic(
        pathText, WS_CHILD | WS_VISIBLE, ID_PATH_LABEL_PLACE, IDC_PATH_LABEL, m_staticPathLabel,
        std::max(static_cast<int>(pathText.str().size()) * w - 20,
                 receiverBar->fontMetrics().horizontalAdvance(ToQString(pathText) + ' ')),
        h);
    m_comboActivePath = new CFlatComboBox(receiverBar);
    receiverBar->CreateCombo(COMBO_STYLE, ID_ACTIVE_PATH_PLACE, IDC_ACTIVE_PATH, m_comboActivePath,
                             130, 200);
    FillActivePathCombo();

    m_btnTune = new QCheckBox(receiverBar);
    m_btnDemod = new QCheckBox(receiverBar);
    const std::array<std::pair<QCheckBox*, unsigned int>, 2> boxes = {
        {{m_btnTune, IDS_TUNE}, {m_btnDemod, IDS_DEMOD}}};
    const std::array<unsigned int, 2> places = {ID_TUNE_PLACE, ID_DEMOD_PLACE};
    const std::array<unsigned int, 2> ids = {IDC_TUNE, IDC_DEMOD};
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const CString text = LexLoadString(boxes[i].second);
        boxes[i].first->setText(ToQString(text));
        boxes[i].first->setFont(receiverBar->font());
        receiverBar->CreateButton(text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, places[i], ids[i],
                                  boxes[i].first,
                                  std::max(static_cast<int>(text.str().size()) * w + 22,
                                           boxes[i].first->sizeHint().width()),
                                  h + 2);
    }
    if (CSession* session = m_pApp ? m_pApp->m_pSession : nullptr)
        SetTuneChecksFrom(*session);
    else
        m_btnDemod->setEnabled(m_btnTune->isChecked());
    ConnectReceiverControls();
}

void CMainFrame::FillRunSelectionCombo()
{
    if (!m_comboRunSelection)
        return;
    CSession* session = m_pApp ? m_pApp->m_pSession : nullptr;
    const QString selection = session ? ToQString(session->sGetActiveRunSel()) : QString();
    m_comboRunSelection->clear();
    for (unsigned int nId : RUN_SELECTIONS)
        m_comboRunSelection->addItem(ToQString(LexLoadString(nId)));
    const int found = m_comboRunSelection->findText(selection, Qt::MatchExactly);
    m_comboRunSelection->setCurrentIndex(found >= 0 ? found : 0);
    OnRunSelectionChanged();
}

void CMainFrame::FillActivePathCombo()
{
    if (!m_comboActivePath)
        return;
    m_comboActivePath->clear();
    CSession* session = m_pApp ? m_pApp->m_pSession : nullptr;
    if (!session)
        return;
    std::vector<CString> names;
    session->GetPathNames(names);
    const CString active = session->sGetActivePath();
    int selected = -1;
    for (const CString& name : names)
    {
        m_comboActivePath->addItem(ToQString(name));
        if (name == active)
            selected = m_comboActivePath->count() - 1;
    }
    if (selected < 0 || active.IsEmpty())
        selected = 0;
    m_comboActivePath->setCurrentIndex(names.empty() ? -1 : selected);
}

void CMainFrame::SetTuneCheck(bool bCheck)
{
    if (m_btnTune)
        m_btnTune->setChecked(bCheck);
}

void CMainFrame::SetDemodCheck(bool bCheck)
{
    if (m_btnDemod)
        m_btnDemod->setChecked(bCheck);
}

bool CMainFrame::bGetTuneCheck() const
{
    return m_btnTune && m_btnTune->isChecked();
}

bool CMainFrame::bGetDemodCheck() const
{
    return m_btnDemod && m_btnDemod->isChecked();
}

bool CMainFrame::bIsDemodEnabled() const
{
    return m_btnDemod && m_btnDemod->isEnabled();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every handler of a running test's messages answers 0.
    if (bOnRunMessage(message, wParam, lParam))
        return 0;
    switch (message)
    {
    case WM_COMMAND:
        return OnCommand(static_cast<unsigned int>(wParam)) ? 1 : 0;
    case WM_OUTBAR_NOTIFY:
        return OnOutbarNotify(wParam, lParam);
    case WM_CHANGE_OUTLOOK_FOLDER:
        SelectOutlookFolder(static_cast<int>(lParam));
        return 0;
    case WM_IDLEUPDATECMDUI:
        return m_commands.bUpdate(*reinterpret_cast<CCmdUI*>(lParam)) ? 1 : 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // A close that comes while a save runs (its wait for another program
    // lets the window's events through) is not taken: the save's own
    // question or answer is the one on the screen. A closing signal ends the
    // wait first, and closes once the save has returned.
    const CSession* test = m_pApp ? m_pApp->m_pSession : nullptr;
    if (!m_bShuttingDown && test && test->bSavingTest())
    {
        pEvent->ignore();
        return;
    }
    // A closing signal asks nothing and closes.
    if (!m_bShuttingDown && !bMayClose())
    {
        pEvent->ignore();
        return;
    }
    SaveWindowPlacement(nullptr, "MainWindowPos");
    if (m_pSetupSummary && m_pSetupSummary->pGetWindow())
        SaveWindowPlacement(m_pSetupSummary->pGetWindow(), "SetupSummaryPos");
    SaveToolbarState();
    if (m_onClose)
        m_onClose();
    // No window of the program outlives this one: the run's dialog (which
    // has no parent) and any other top-level window go with it, a modal one
    // ending its loop, so the program ends with its last window.
    for (QWidget* window : QApplication::topLevelWidgets())
    {
        if (window != this && window->isVisible())
            window->hide();
    }
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::CloseForShutDown()
{
    m_bShuttingDown = true;
    close();
}
