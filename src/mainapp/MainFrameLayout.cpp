// The main window's layout: the client area (outlook bar and swap view), the
// outlook bar's folders and items and what a click on them does, the window
// placements and tool-bar state kept in the profile, the dynamic entries of
// the file, edit and view menus, and the small commands of the same group.

#include "mainapp/MainFrame.h"
#include "mainapp/TestRunState.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GfxSplitterWnd.h"
#include "mainapp/GraphListView.h"
#include "mainapp/ISetupHelpView.h"
#include "mainapp/ISetupSummary.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/OutlookBarTable.h"
#include "mainapp/OutsidePrograms.h"
#include "ordovan/Session.h"
#include "ordovan/UndoManager.h"
#include "platform/ProfileStore.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/common/WindowPlacement.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ToolBarEx.h"
#include "widgery/ui/WindowStyles.h"

#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <filesystem>
#include <map>

namespace
{
constexpr unsigned int IDS_SETUP_NOT_WHILE_RUNNING = 3552;
constexpr unsigned int IDS_UNABLE_TO_OPEN = 11023;
constexpr unsigned int IDS_TRACES = 32799;
constexpr unsigned int IDS_LIMIT_LINES = 32800;
constexpr unsigned int IDS_UNDO = 1244;
constexpr unsigned int ID_EDIT_UNDO_SESSION = 32919;
constexpr unsigned int ID_VIEW_REDISPLAY = 32793;
// The view menu's own entries; what follows them is rebuilt at each opening.
constexpr int VIEW_MENU_FIXED = 6;
// The setup view's pages.
constexpr unsigned int KEY_TEST_SETUPS = 349;
constexpr unsigned int KEY_SHOW_SETUP = 383;
constexpr unsigned int KEY_HEADER = 904;
constexpr unsigned int FIRST_PANE_ID = 59648;
// Marks the File menu's recent-file entries made at its opening.
constexpr const char* ADDED_ENTRY = "recentFileEntry";

constexpr const char* TOOLBAR_SECTION = "ToolBar";
constexpr const char* SHOWN_STATUS = "ShownStatus";
constexpr int SHOWN_STATUS_DEFAULT = 7;
// Bits of "ShownStatus", in the order of the tool bars 180, 135, 170, 183.
constexpr std::array<int, 4> SHOWN_BITS = {1, 2, 4, 8};

// "ShowCmd" is stored with these bits set: 9 a normal window, 11 a
// maximised one.
constexpr int SHOWCMD_STORED = 9;

// The help title and text of the Setup items 2 to 6 (the Test Sequence's
// text is of this system's own range).
struct SetupHelp
{
    unsigned int nTitle;
    unsigned int nText;
};
constexpr std::array<SetupHelp, 5> SETUP_HELP = {
    {{348, 3507}, {337, 3508}, {367, 3509}, {347, 3505}, {369, 63014}}};
constexpr int SETUP_ITEM_EQUIPMENT = 3;
constexpr int SETUP_ITEM_SIGNAL_PATHS = 4;
constexpr int SETUP_ITEMS = 7;

// The commands the Test and Output items run.
constexpr std::array<unsigned int, 3> TEST_ITEM_COMMANDS = {32791, 32804, 32792};
constexpr std::array<unsigned int, 2> OUTPUT_ITEM_COMMANDS = {32777, 32894};

// A name as a menu entry's text: "&" shown as itself.
QString MenuText(const CString& name)
{
    return ToQString(name).replace('&', QStringLiteral("&&"));
}

// The position of the letter an entry's text marks with '&', or -1.
qsizetype nLetterAt(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return i + 1;
        ++i;
    }
    return -1;
}

// An entry's text made up at its opening, with the letter of the entry's own
// text (caption) marked where the text has none: the entry keeps its letter
// whatever it says now.
QString WithLetterOf(QString text, const QString& caption)
{
    const qsizetype letterAt = nLetterAt(caption);
    if (letterAt < 0 || nLetterAt(text) >= 0)
        return text;
    const qsizetype at =
        text.left(text.indexOf('\t')).indexOf(caption[letterAt], 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.insert(at, '&');
    return text;
}
} // namespace

// --- Client area -------------------------------------------------------------

void CMainFrame::OnCreateClient()
{
    m_pSplitter = new CGfxSplitterWnd(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QString::number(FIRST_PANE_ID));
    m_pSwapView = new CSwapView(m_pSplitter);
    m_pGraphListView = new CGraphListView(m_pSwapView);
    m_pGraphListView->setObjectName(QString::number(IDC_GRAPH_LIST_VIEW));
    m_pGraphListView->hide();
    m_pSetupPane = new QWidget(m_pSwapView);
    m_pSetupPane->setObjectName(QString::number(IDC_SETUP_VIEW));
    auto* setupLayout = new QVBoxLayout(m_pSetupPane);
    setupLayout->setContentsMargins(0, 0, 0, 0);
    m_pSetupPane->hide();
    ShowRightPaneView(m_pGraphListView, 0);
    BuildOutlookBar();
    m_pSplitter->AddPane(m_pOutlookBar);
    m_pSplitter->AddPane(m_pSwapView);
    setCentralWidget(m_pSplitter);
    // The bar takes an eighth of the client width; the swap view the rest.
    const int width = std::max(0, this->width());
    m_pSplitter->setSizes({width / 8, width / 7});
    LoadAccelTable(IDR_MAIN_ACCEL);
}

void CMainFrame::BuildOutlookBar()
{
    m_pOutlookBar = new CEMCOutlookCtrl();
    m_pOutlookBar->Create(WS_CHILD | WS_VISIBLE, QRect(), m_pSplitter, FIRST_PANE_ID, 0x1fc);
    m_pOutlookBar->SetOwner(this);
    m_imageList.bLoad(IDB_OUTLOOK_ICONS, OUTLOOK_ICON_WIDTH, QColor(128, 0, 0));
    m_pOutlookBar->SetImageList(&m_imageList, CGfxOutBarCtrl::fLargeIconList);
    FillOutlookBar(*m_pOutlookBar, &m_outlookNodeNames);
    m_pOutlookBar->SelectFolder(OUTLOOK_TEST_FOLDER);
    m_nOutlookFolder = OUTLOOK_TEST_FOLDER;
}

void CMainFrame::SetSetupView(ISetupHelpView* pView)
{
    m_pSetupView = pView;
    QWidget* window = pView ? pView->pGetWindow() : nullptr;
    if (window && window->parentWidget() != m_pSetupPane)
    {
        window->setParent(m_pSetupPane);
        m_pSetupPane->layout()->addWidget(window);
        window->show();
    }
}

void CMainFrame::ShowRightPaneView(QWidget* pView, unsigned int nKey)
{
    if (nKey != 0 && pView == m_pSetupPane && m_pSetupView)
        m_pSetupView->SetMainView(nKey);
    m_pSwapView->SetActiveView(pView);
    if (m_pOutlookBar && m_pOutlookBar->GetSelectedFolder() == OUTLOOK_SETUP_FOLDER)
        m_pSetupFolderView = pView;
}

// --- Outlook bar -------------------------------------------------------------

void CMainFrame::SelectOutlookFolder(int nFolder)
{
    const int before = m_pOutlookBar->GetSelectedFolder();
    m_pOutlookBar->SelectFolder(nFolder);
    if (m_pOutlookBar->GetSelectedFolder() != before)
        SendMessage(WM_OUTBAR_NOTIFY, CGfxOutBarCtrl::NM_FOLDERCHANGE,
                    m_pOutlookBar->GetSelectedFolder());
}

void CMainFrame::SelectOutlookItem(int nFolder, int nItem)
{
    SelectOutlookFolder(nFolder);
    SendMessage(WM_OUTBAR_NOTIFY, CGfxOutBarCtrl::NM_OB_ITEMCLICK, nItem);
}

LRESULT CMainFrame::OnOutbarNotify(WPARAM wParam, LPARAM lParam)
{
    // No tooltip opens while a click is handled.
    struct TooltipsBack
    {
        CEMCOutlookCtrl* bar;
        ~TooltipsBack() { bar->EnableTooltips(true); }
    } tooltipsBack{m_pOutlookBar};
    m_pOutlookBar->EnableTooltips(false);

    if (m_pSwapView->GetActiveView() == m_pSetupPane && m_pSetupView &&
        !m_pSetupView->bUpdateObject())
    {
        m_pOutlookBar->SelectFolder(OUTLOOK_SETUP_FOLDER);
        return 0;
    }
    if (wParam == CGfxOutBarCtrl::NM_OB_ITEMCLICK)
        OnOutlookItemClicked(static_cast<int>(lParam));
    else if (wParam == CGfxOutBarCtrl::NM_FOLDERCHANGE)
        OnOutlookFolderChanged(static_cast<int>(lParam));
    return 0;
}

void CMainFrame::OnOutlookItemClicked(int nItem)
{
    switch (m_pOutlookBar->GetSelectedFolder())
    {
    case OUTLOOK_SETUP_FOLDER:
        OnSetupItem(nItem);
        break;
    case OUTLOOK_TEST_FOLDER:
        if (nItem >= 0 && nItem < static_cast<int>(TEST_ITEM_COMMANDS.size()))
            OnCommand(TEST_ITEM_COMMANDS[static_cast<std::size_t>(nItem)]);
        break;
    case OUTLOOK_OUTPUT_FOLDER:
        if (nItem >= 0 && nItem < static_cast<int>(OUTPUT_ITEM_COMMANDS.size()))
            OnCommand(OUTPUT_ITEM_COMMANDS[static_cast<std::size_t>(nItem)]);
        break;
    default:
        break;
    }
}

void CMainFrame::OnSetupItem(int nItem)
{
    // The bar has seven Setup items; any other does nothing.
    if (nItem < 0 || nItem >= SETUP_ITEMS)
        return;
    m_nSetupItem = nItem;
    // What another program wrote into the library is shown.
    if (m_pApp && m_pApp->m_pResources)
        m_pApp->m_pResources->TakeOutsideChanges();
    if (nItem == 0)
    {
        if (m_pSetupSummary && m_pSetupSummary->bGetCheckShowAlways())
            m_pSetupSummary->DisplayWindow();
        ShowRightPaneView(m_pSetupPane, KEY_SHOW_SETUP);
        if (m_pSetupView)
            m_pSetupView->Display(pGetSession(), nullptr, nullptr, KEY_SHOW_SETUP);
        return;
    }
    if (nItem == 1)
    {
        ShowRightPaneView(m_pSetupPane, KEY_HEADER);
        return;
    }
    if ((nItem == SETUP_ITEM_EQUIPMENT || nItem == SETUP_ITEM_SIGNAL_PATHS) &&
        nTestRunState(*this) != RUN_IDLE)
    {
        WarningMessage(IDS_SETUP_NOT_WHILE_RUNNING, this);
        return;
    }
    const SetupHelp& help = SETUP_HELP[static_cast<std::size_t>(nItem - 2)];
    if (m_pSetupView)
        m_pSetupView->SetHelpView(help.nTitle, help.nText);
    ShowRightPaneView(m_pSetupPane, KEY_TEST_SETUPS);
    const std::uintptr_t node = m_pOutlookBar->GetItemData(OUTLOOK_SETUP_FOLDER, nItem);
    if (node && m_pSetupView)
        m_pSetupView->SelectNode(*reinterpret_cast<const CString*>(node), false, true, false, 0, 0);
}

void CMainFrame::OnOutlookFolderChanged(int nFolder)
{
    if (nFolder == OUTLOOK_SETUP_FOLDER)
    {
        // What another program wrote into the library is shown.
        if (m_pApp && m_pApp->m_pResources)
            m_pApp->m_pResources->TakeOutsideChanges();
        if (!m_pSetupFolderView)
            ShowRightPaneView(m_pSetupPane, KEY_TEST_SETUPS);
        else if (nTestRunState(*this) != RUN_IDLE &&
                 (m_nSetupItem == SETUP_ITEM_EQUIPMENT || m_nSetupItem == SETUP_ITEM_SIGNAL_PATHS))
            ShowRightPaneView(m_pSetupPane, KEY_SHOW_SETUP);
        else
            ShowRightPaneView(m_pSetupFolderView, 0);
    }
    else if (nFolder == OUTLOOK_TEST_FOLDER)
    {
        ShowRightPaneView(m_pGraphListView, 0);
    }

    CToolBarEx* viewBar = pGetToolBar(TOOLBAR_IDS[1]);
    if (nFolder == OUTLOOK_SETUP_FOLDER || nFolder == OUTLOOK_OUTPUT_FOLDER)
    {
        if (m_nOutlookFolder == OUTLOOK_TEST_FOLDER)
            m_bShowToolBar135 = bIsToolBarShown(TOOLBAR_IDS[1]);
        if (nFolder == OUTLOOK_SETUP_FOLDER)
        {
            if (viewBar)
                viewBar->hide();
            LoadAccelTable(IDR_SETUP_ACCEL);
        }
    }
    else
    {
        if (m_bShowToolBar135 && viewBar)
            viewBar->show();
        LoadAccelTable(IDR_MAIN_ACCEL);
    }
    m_nOutlookFolder = nFolder;
}

void CMainFrame::LoadAccelTable(unsigned int nTable)
{
    // A key's own command may switch the table: its shortcut is still being
    // dispatched, so the old keys are switched off now and freed once control
    // is back in the event loop.
    for (QShortcut* key : m_accelerators)
    {
        key->setEnabled(false);
        key->deleteLater();
    }
    m_accelerators.clear();
    for (const auto& [sequence, nCommand] : LexLoadAccelerators(nTable))
    {
        auto* key = new QShortcut(sequence, this);
        key->setContext(Qt::WindowShortcut);
        const unsigned int nId = nCommand;
        QObject::connect(key, &QShortcut::activated, this,
                         [this, nId]
                         {
                             // As from the menu: a key does not run a command
                             // that is greyed now.
                             CCmdUI cmd;
                             cmd.nID = nId;
                             if (m_commands.bUpdate(cmd) && !cmd.bEnabled)
                                 return;
                             OnCommand(nId);
                         });
        m_accelerators.push_back(key);
    }
    m_nAccelTable = nTable;
    ShowMenuKeys();
}

QString CMainFrame::sGetCommandKey(unsigned int nCommand) const
{
    for (const auto& [sequence, nKeyCommand] : LexLoadAccelerators(m_nAccelTable))
        if (nKeyCommand == nCommand)
            return sequence.toString(QKeySequence::NativeText);
    return QString();
}

void CMainFrame::ShowMenuKeys()
{
    if (!m_menu)
        return;
    // A command's first key in the table is the one shown.
    std::map<unsigned int, QKeySequence> keys;
    for (const auto& [sequence, nCommand] : LexLoadAccelerators(m_nAccelTable))
        keys.emplace(nCommand, sequence);
    // The key is shown after a tab, where a menu shows an entry's key; the
    // window's own shortcuts run it, so the entry does not hold the key too.
    std::vector<QMenu*> menus{m_menu};
    while (!menus.empty())
    {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* action : menu->actions())
        {
            if (QMenu* sub = action->menu())
            {
                menus.push_back(sub);
                continue;
            }
            if (action->isSeparator())
                continue;
            const auto found = keys.find(action->data().toUInt());
            QString text = action->text();
            text.truncate(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
            if (found != keys.end())
                text += '\t' + found->second.toString(QKeySequence::NativeText);
            action->setText(text);
        }
    }
}

// --- Placements and tool bars --------------------------------------------------

namespace
{
// A value no stored coordinate has: the entry is missing.
constexpr int NOT_STORED = INT_MIN;
} // namespace

bool CMainFrame::RestoreWindowPlacement(QWidget* pWindow, const CString& section,
                                        unsigned int nDialogId)
{
    QWidget* window = pWindow ? pWindow : this;
    CProfileData data;
    CProfileStore(profile_keys::APPLICATION).bLoad(data);
    WINDOWPLACEMENT placement;
    placement.showCmd =
        window->isMaximized() ? WINDOWPLACEMENT::SW_SHOWMAXIMIZED : WINDOWPLACEMENT::SW_SHOWNORMAL;
    const QRect current = window->isWindow() && window->normalGeometry().isValid()
                              ? window->normalGeometry()
                              : window->geometry();
    placement.flags = static_cast<unsigned int>(data.GetInt(section, "Flags", 0));
    const int showCmd = data.GetInt(section, "ShowCmd", static_cast<int>(placement.showCmd));
    // 11 (or 3) is a maximised window; anything else comes back normal, so
    // a window never starts minimised.
    placement.showCmd = showCmd == (SHOWCMD_STORED | WINDOWPLACEMENT::SW_SHOWMAXIMIZED) ||
                                showCmd == WINDOWPLACEMENT::SW_SHOWMAXIMIZED
                            ? WINDOWPLACEMENT::SW_SHOWMAXIMIZED
                            : WINDOWPLACEMENT::SW_SHOWNORMAL;
    placement.ptMinPosition = {data.GetInt(section, "Min x", -1),
                               data.GetInt(section, "Min y", -1)};
    placement.ptMaxPosition = {data.GetInt(section, "Max x", -1),
                               data.GetInt(section, "Max y", -1)};
    const long long left = data.GetInt(section, "Left", current.left());
    const long long top = data.GetInt(section, "Top", current.top());
    const long long width = data.GetInt(section, "Right", current.left() + current.width()) - left;
    const long long height = data.GetInt(section, "Bottom", current.top() + current.height()) - top;
    const bool bStored = data.GetInt(section, "Left", NOT_STORED) != NOT_STORED &&
                         data.GetInt(section, "Top", NOT_STORED) != NOT_STORED && width > 0 &&
                         height > 0 && width < (1 << 24) && height < (1 << 24);
    placement.rcNormalPosition = bStored ? QRect(static_cast<int>(left), static_cast<int>(top),
                                                 static_cast<int>(width), static_cast<int>(height))
                                         : current;

    if (nDialogId == IDD_SETUP_SUMMARY)
    {
        if (m_pSetupSummary)
        {
            m_pSetupSummary->SetPosInfo(placement);
            m_pSetupSummary->SetFirstShown(true);
        }
        return true;
    }
    // Without a stored placement the window opens centred on its screen; a
    // stored one that lies off every screen comes back onto one.
    window->setGeometry(
        screen_placement::OnScreenRect(placement.rcNormalPosition, bStored, *window));
    if (placement.showCmd == WINDOWPLACEMENT::SW_SHOWMAXIMIZED)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

bool CMainFrame::SaveWindowPlacement(QWidget* pWindow, const CString& section)
{
    QWidget* window = pWindow ? pWindow : this;
    if (window->isMinimized())
        return true;
    const int showCmd = (window->isMaximized() ? WINDOWPLACEMENT::SW_SHOWMAXIMIZED
                                               : WINDOWPLACEMENT::SW_SHOWNORMAL) |
                        SHOWCMD_STORED;
    const QRect r(window->mapToGlobal(QPoint(0, 0)), window->size());
    return CProfileStore(profile_keys::APPLICATION)
        .bUpdate(
            [&](CProfileData& data)
            {
                return data.SetInt(section, "Flags", 0) &&
                       data.SetInt(section, "ShowCmd", showCmd) &&
                       data.SetInt(section, "Min x", -1) && data.SetInt(section, "Min y", -1) &&
                       data.SetInt(section, "Max x", -1) && data.SetInt(section, "Max y", -1) &&
                       data.SetInt(section, "Left", r.left()) &&
                       data.SetInt(section, "Top", r.top()) &&
                       data.SetInt(section, "Right", r.left() + r.width()) &&
                       data.SetInt(section, "Bottom", r.top() + r.height());
            });
}

bool CMainFrame::bIsToolBarShown(unsigned int nBarId) const
{
    const CToolBarEx* bar = pGetToolBar(nBarId);
    return bar && bar->isVisibleTo(this);
}

void CMainFrame::LoadToolbarState()
{
    const int bits = CProfileStore(profile_keys::APPLICATION)
                         .GetProfileInt(TOOLBAR_SECTION, SHOWN_STATUS, SHOWN_STATUS_DEFAULT);
    const std::array<Qt::ToolBarAreas, 4> areas = {Qt::AllToolBarAreas, Qt::RightToolBarArea,
                                                   Qt::TopToolBarArea | Qt::BottomToolBarArea,
                                                   Qt::AllToolBarAreas};
    for (std::size_t i = 0; i < TOOLBAR_IDS.size(); ++i)
    {
        CToolBarEx* bar = pGetToolBar(TOOLBAR_IDS[i]);
        if (!bar)
            continue;
        bar->setAllowedAreas(areas[i]);
        if (TOOLBAR_IDS[i] == TOOLBAR_IDS[1])
            addToolBar(Qt::RightToolBarArea, bar);
        // The receiver bar sits just right of the main bar when that one is
        // shown, else on a row of its own.
        if (TOOLBAR_IDS[i] == TOOLBAR_IDS[2])
        {
            CToolBarEx* main = pGetToolBar(TOOLBAR_IDS[0]);
            if (main && !main->isHidden())
                DockControlBarNextTo(bar, main);
            else if (!toolBarBreak(bar))
                insertToolBarBreak(bar);
        }
        // The run bar always starts hidden.
        const bool bShown = i < 3 && (bits & SHOWN_BITS[i]) != 0;
        bar->setVisible(bShown);
    }
}

void CMainFrame::DockControlBarNextTo(QToolBar* pBar, QToolBar* pNeighbour)
{
    if (!pBar || !pNeighbour || pBar == pNeighbour)
        return;
    // Qt puts a bar on the row of the bar it is inserted before: the bar goes
    // before its neighbour, then the neighbour before the bar, which leaves
    // the bar just right of it.
    if (toolBarBreak(pBar))
        removeToolBarBreak(pBar);
    insertToolBar(pNeighbour, pBar);
    insertToolBar(pBar, pNeighbour);
}

bool CMainFrame::SaveToolbarState()
{
    if (m_nOutlookFolder == OUTLOOK_TEST_FOLDER)
        m_bShowToolBar135 = bIsToolBarShown(TOOLBAR_IDS[1]);
    int bits = 0;
    for (std::size_t i = 0; i < TOOLBAR_IDS.size(); ++i)
    {
        const bool bShown = i == 1 ? m_bShowToolBar135 : bIsToolBarShown(TOOLBAR_IDS[i]);
        if (bShown)
            bits |= SHOWN_BITS[i];
    }
    return CProfileStore(profile_keys::APPLICATION)
        .WriteProfileInt(TOOLBAR_SECTION, SHOWN_STATUS, bits);
}

// --- Menus ---------------------------------------------------------------------

void CMainFrame::OnInitMenuPopup(QMenu* pPopup, int nIndex)
{
    if (!pPopup)
        return;
    if (nIndex == 0)
        UpdateRecentFileMenu(*pPopup);
    else if (nIndex == 1)
        UpdateUndoEntry(*pPopup);
    else if (nIndex == 2 && !pPopup->actions().isEmpty() &&
             pPopup->actions().front()->data().toUInt() == ID_VIEW_REDISPLAY)
        RebuildViewMenu(*pPopup);
}

void CMainFrame::UpdateRecentFileMenu(QMenu& menu)
{
    if (!m_pApp)
        return;
    // The menu's own entry of the first command is the list's place; the
    // entries added at the last showing go.
    constexpr unsigned int first = CMainAppApp::ID_FILE_MRU_FIRST;
    QAction* place = nullptr;
    for (QAction* action : menu.actions())
    {
        const unsigned int nId = action->data().toUInt();
        if (action->menu() || nId < first || nId > CMainAppApp::ID_FILE_MRU_LAST)
            continue;
        if (!place && action->property(ADDED_ENTRY).isNull())
            place = action;
        else
            RemoveMenuEntry(menu, action);
    }
    if (!place)
        return;
    const std::deque<CString>& paths = m_pApp->GetRecentFiles();
    if (paths.empty())
    {
        place->setText(ToQString(LexLoadString(first)));
        place->setEnabled(false);
        return;
    }
    std::error_code error;
    const CString here(std::filesystem::current_path(error).string());
    const bool offered = bRecentFilesOffered();
    const QList<QAction*> actions = menu.actions();
    QAction* next = actions.value(actions.indexOf(place) + 1);
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        const unsigned int nId = first + static_cast<unsigned int>(i);
        QAction* entry = place;
        if (i > 0)
        {
            entry = new QAction(&menu);
            entry->setObjectName(QString::number(nId));
            entry->setData(nId);
            entry->setProperty(ADDED_ENTRY, true);
            QObject::connect(entry, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
            menu.insertAction(next, entry);
        }
        entry->setText(ToQString(CRecentFileList::sGetMenuText(i, paths[i], error ? "" : here)));
        entry->setEnabled(offered);
    }
}

void CMainFrame::UpdateUndoEntry(QMenu& menu)
{
    QAction* undo = menu.findChild<QAction*>(QString::number(ID_EDIT_UNDO_SESSION));
    if (!undo)
        return;
    CSession* session = pGetSession();
    CUndoManager* manager = session ? session->pGetUndoMgr() : nullptr;
    const CString name = manager ? CString(manager->sGetNextUndoItemName()) : CString();
    // The key of the folder's table, as every entry shows; none where the
    // table has none.
    const QString key = sGetCommandKey(ID_EDIT_UNDO_SESSION);
    const QString shownKey = key.isEmpty() ? QString() : '\t' + key;
    QString text;
    if (name.IsEmpty())
    {
        CString format = LexLoadString(IDS_UNDO);
        format.Replace("%1", "");
        format.Replace("%2", " ");
        format.Replace("%3", FromQString(shownKey));
        text = ToQString(format);
    }
    else
        text = MenuText(name) + shownKey;
    undo->setText(WithLetterOf(text, ToQString(LexLoadString(ID_EDIT_UNDO_SESSION))));
    // The command's rule (something to undo, and no run) decides, as it does
    // for the tool bar's button.
    undo->setEnabled(m_commands.bEnabledNow(ID_EDIT_UNDO_SESSION));
}

void CMainFrame::RemoveMenuEntry(QMenu& menu, QAction* pEntry)
{
    // The toolkit may still hold the entry, or its sub-menu, for an event it
    // is dispatching (a key that opened the menu, a sub-menu that was open):
    // the entry leaves the menu now and is freed once control is back in the
    // event loop. It runs nothing any more (its command number may already
    // stand for another entry), and its name goes, so that only the new
    // entries are found by name.
    menu.removeAction(pEntry);
    pEntry->setEnabled(false);
    if (QMenu* sub = pEntry->menu())
        for (QAction* entry : sub->actions())
            entry->setEnabled(false);
    QObject* owned = nullptr;
    if (QMenu* sub = pEntry->menu(); sub && sub->parent() == &menu)
        owned = sub;
    else if (pEntry->parent() == &menu)
        owned = pEntry;
    if (!owned)
        return;
    owned->setObjectName(QString());
    pEntry->setObjectName(QString());
    owned->deleteLater();
}

void CMainFrame::RebuildViewMenu(QMenu& menu)
{
    const QList<QAction*> actions = menu.actions();
    for (int i = VIEW_MENU_FIXED; i < actions.size(); ++i)
        RemoveMenuEntry(menu, actions[i]);
    // The entries' commands go with them; the new entries add theirs.
    for (const auto& [nId, name] : m_menuObjectNames)
        m_commands.Remove(nId);
    m_menuObjectNames.clear();
    menu.addSeparator();
    std::vector<CString> traces;
    std::vector<CString> limits;
    if (CSession* session = pGetSession())
    {
        session->GetCompositeTraceNames(traces);
        session->GetLimitLineNames(limits);
    }
    AddObjectMenu(menu, IDS_TRACES, traces, ID_TRACE_VISIBLE_FIRST, MAX_MENU_TRACES);
    AddObjectMenu(menu, IDS_LIMIT_LINES, limits, ID_LIMIT_VISIBLE_FIRST, MAX_MENU_LIMITS);
    menu.addSeparator();
    if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
    {
        QAction* zoom = menu.addAction(ToQString(LexLoadString(ID_GRAPH_ZOOM_OUT)));
        zoom->setData(ID_GRAPH_ZOOM_OUT);
        zoom->setObjectName(QString::number(ID_GRAPH_ZOOM_OUT));
        zoom->setEnabled(graph->bInZoom());
        QObject::connect(zoom, &QAction::triggered, this, [this] { OnCommand(ID_GRAPH_ZOOM_OUT); });
    }
}

void CMainFrame::AddObjectMenu(QMenu& menu, unsigned int nTitle, const std::vector<CString>& names,
                               unsigned int nFirstId, int nMaxEntries)
{
    QMenu* sub = menu.addMenu(ToQString(LexLoadString(nTitle)));
    sub->setObjectName(QString::number(nTitle));
    const int count = std::min(static_cast<int>(names.size()), nMaxEntries);
    for (int i = 0; i < count; ++i)
    {
        const unsigned int nId = nFirstId + static_cast<unsigned int>(i);
        // The name is kept with the command; the entry's text only shows it.
        m_menuObjectNames[nId] = names[static_cast<std::size_t>(i)];
        QAction* entry = sub->addAction(MenuText(names[static_cast<std::size_t>(i)]));
        entry->setData(nId);
        entry->setObjectName(QString::number(nId));
        entry->setCheckable(true);
        entry->setChecked(bIsObjectShown(nId));
        QObject::connect(entry, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        m_commands.Add(
            nId, [this, nId] { ToggleObjectShown(nId); },
            [this, nId](CCmdUI& cmd) { cmd.bChecked = bIsObjectShown(nId); });
    }
    sub->menuAction()->setEnabled(count > 0);
}

CObject* CMainFrame::pGetMenuObject(unsigned int nId, bool* pbTrace) const
{
    CSession* session = pGetSession();
    const auto found = m_menuObjectNames.find(nId);
    if (!session || found == m_menuObjectNames.end())
        return nullptr;
    *pbTrace = nId < ID_LIMIT_VISIBLE_FIRST;
    if (*pbTrace)
        return session->pGetCompositeTrace(found->second);
    return session->pGetLimitLine(found->second);
}

bool CMainFrame::bIsObjectShown(unsigned int nId) const
{
    bool bTrace = true;
    const CObject* object = pGetMenuObject(nId, &bTrace);
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    int index = -1;
    return object && graph &&
           graph->LocateSubsetInfo(object,
                                   bTrace ? CCompositeTraceView::SUBSET_TRACE
                                          : CCompositeTraceView::SUBSET_LIMIT,
                                   &index);
}

void CMainFrame::ToggleObjectShown(unsigned int nId)
{
    bool bTrace = true;
    CObject* object = pGetMenuObject(nId, &bTrace);
    CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
    if (!object || !graph)
        return;
    if (bIsObjectShown(nId))
        graph->HideTrace(object);
    else if (bTrace)
        graph->ShowTrace(static_cast<CCompositeTrace*>(object));
    else
        graph->ShowTrace(static_cast<CLimitLine*>(object));
    graph->RefreshTraces();
    SelectOutlookFolder(OUTLOOK_TEST_FOLDER);
}

// --- Small commands ------------------------------------------------------------

void CMainFrame::AddLayoutCommands()
{
    for (std::size_t i = 0; i < SETUP_ITEM_COMMANDS.size(); ++i)
    {
        const int nItem = static_cast<int>(i);
        CCommandMap::UpdateHandler onUpdate;
        if (nItem == SETUP_ITEM_EQUIPMENT || nItem == SETUP_ITEM_SIGNAL_PATHS)
            onUpdate = [this](CCmdUI& cmd) { EnableIfIdle(cmd); };
        m_commands.Add(
            SETUP_ITEM_COMMANDS[i],
            [this, nItem] { SelectOutlookItem(OUTLOOK_SETUP_FOLDER, nItem); }, onUpdate);
    }
    m_commands.Add(ID_SETUP_SUMMARY,
                   [this]
                   {
                       if (m_pSetupSummary)
                       {
                           m_pSetupSummary->DisplayWindow();
                           m_pSetupSummary->Update();
                       }
                   });
    m_commands.Add(ID_APP_ABOUT,
                   [this]
                   {
                       if (m_pApp)
                           m_pApp->OnAppAbout();
                   });
    m_commands.Add(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    m_commands.Add(
        ID_GRAPH_ZOOM_OUT,
        [this]
        {
            if (CCompositeTraceView* graph = m_pGraphListView->pGetGraphView())
                graph->OnZoomOut();
        },
        [this](CCmdUI& cmd)
        {
            CCompositeTraceView* graph = m_pGraphListView->pGetGraphView();
            cmd.bEnabled = graph && graph->bInZoom();
        });
}

void CMainFrame::OnHelpContents()
{
    // The help file of the program folder only; a folder that cannot be
    // found names the file alone in the message.
    CString path = GetOutsidePrograms().sGetHelpFile();
    if (!path.IsEmpty() && m_pOpener->bOpen(path))
        return;
    if (path.IsEmpty())
        path = COutsidePrograms::HELP;
    CMessageBoxRequest request;
    request.sText = sGetMessageText(IDS_UNABLE_TO_OPEN, path.c_str());
    request.nType = MB_OK | MB_ICONSTOP;
    request.nId = IDS_UNABLE_TO_OPEN;
    request.pParent = this;
    user_messages::Get().nMessageBox(request);
}
