/*
 * Edits a report process: which items are reported and in what order, their descriptions, the
 * title, header, footer, page break, and whether the report is printed or written to a file. The
 * left list offers items and the right list holds the chosen ones, in order. Each item carries a
 * heap CReportInfo that is deleted by whichever list holds it when that list is cleared.
 * DisplayObject loads a process into the controls, and bUpdateObject writes them back.
 * Descriptions sit in a map keyed by item title and are stored whenever the selection changes or
 * the edit box loses focus.
 */
#include "vistal/ui/report/ReportProcessView.h"

#include "devices/AutoDevice.h"
#include "devices/Device.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Messages.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/common/CustomFileDialog.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/report/ReportTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"

#include <QCheckBox>
#include <QEvent>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace
{
// Registers a factory for this view class; the factory uses the standalone constructor.
const view_factory::Binding reportProcessViewBinding(VIEW_CLASS(CReportProcessView),
                                                     [](QWidget* parent)
                                                     { return new CReportProcessView(parent); });

constexpr unsigned int IDS_FILE = 916;
constexpr unsigned int IDS_BROWSE = 1486;
constexpr unsigned int IDS_CORRECTIONS = 1536;
constexpr int ICON_SIZE = 28;

// The fixed items after the snapshots, equipment table and corrections.
struct FixedItem
{
    unsigned int nText;
    int nType;
};
// The left list sorts itself, so the order shown follows the item ordering, not the order of this
// table.
constexpr FixedItem FIXED_ITEMS[] = {{348, REPORT_LIMIT_LINES},      {929, REPORT_SWEEP_SETTINGS},
                                     {930, REPORT_MEASURE_SETTINGS}, {904, REPORT_TEST_HEADER},
                                     {928, REPORT_SIGNAL_LIST},      {927, REPORT_GRAPH},
                                     {367, REPORT_PATHS_AND_DEVICES}};
constexpr unsigned int IDS_EQUIPMENT_TABLE = 496;
} // namespace

// Standalone: no dialog and no process yet; the session comes from the application in
// OnInitialUpdate, and the lists are filled later by DisplayObject.
CReportProcessView::CReportProcessView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    MakeControls();
    OnInitialUpdate();
}

CReportProcessView::CReportProcessView(CSession* pSession, QWidget* pDialog,
                                       CReportProcess* pProcess, int bInDialog)
    : CProcessView(TEMPLATE, nullptr), m_bInDialog(bInDialog), m_pReportProcess(pProcess),
      m_pDialog(pDialog)
{
    MakeControls();
    // The session is set after placing and before OnInitialUpdate, which would otherwise fall back
    // to the application's session; dialog mode makes OnInitialUpdate load the items.
    m_pNode = pProcess;
    // Down to just above the dialog's Preview button.
    PlaceInDialog(*pDialog, IDC_PARENT_PREVIEW);
    m_pSession = pSession;
    OnInitialUpdate();
}

CReportProcessView::~CReportProcessView()
{
    // The CReportInfo objects are not owned by Qt, so both lists are emptied here to delete them
    // before Qt deletes the controls.
    ClearListBox(*m_pReportable);
    ClearListBox(*m_pSelected);
    m_mapDescriptions.clear();
}

const CRuntimeClass* CReportProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CReportProcessView);
}

void CReportProcessView::MakeControls()
{
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    auto button = [this](int id) { return WithControlId(new QPushButton(this), id); };

    auto* grid = new QGridLayout(this);
    grid->addWidget(label(IDC_TITLE_LABEL), 0, 0);
    grid->addWidget(WithControlId(new QLineEdit(this), IDC_TITLE), 0, 1, 1, 3);

    grid->addWidget(label(IDC_REPORTABLE_LABEL), 1, 0);
    grid->addWidget(label(IDC_SELECTED_LABEL), 1, 2);
    m_pReportable = WithControlId(new QListWidget(this), IDC_REPORTABLE);
    // The left list takes several items at once for adding; the right list takes one, because
    // descriptions and moves act on a single item.
    m_pReportable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pReportable->setSortingEnabled(true);
    grid->addWidget(m_pReportable, 2, 0);
    auto* arrows = new QVBoxLayout;
    for (int id : {IDC_ADD, IDC_REMOVE, IDC_MOVE_UP, IDC_MOVE_DOWN})
        arrows->addWidget(button(id));
    arrows->addStretch(1);
    grid->addLayout(arrows, 2, 1);
    m_pSelected = WithControlId(new CCustomDragListBox(this), IDC_SELECTED);
    m_pSelected->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_pSelected, 2, 2, 1, 2);

    grid->addWidget(label(IDC_DESCRIPTION_LABEL), 3, 0, 1, 4);
    auto* description = WithControlId(new QPlainTextEdit(this), IDC_DESCRIPTION);
    description->setMaximumHeight(70);
    // The filter lets eventFilter see focus leaving the description box, which is when the typed
    // text is stored.
    description->installEventFilter(this);
    grid->addWidget(description, 4, 0, 1, 4);

    auto* target = WithControlId(new QGroupBox(this), IDC_REPORT_TO);
    auto* targetGrid = new QGridLayout(target);
    targetGrid->addWidget(WithControlId(new QRadioButton(target), IDC_PRINTER), 0, 0);
    targetGrid->addWidget(WithControlId(new QRadioButton(target), IDC_FILE), 0, 1);
    targetGrid->addWidget(WithControlId(new QLabel(target), IDC_FILE_NAME_LABEL), 1, 0);
    targetGrid->addWidget(WithControlId(new QLineEdit(target), IDC_FILE_NAME), 1, 1);
    targetGrid->addWidget(WithControlId(new QPushButton(target), IDC_BROWSE), 1, 2);
    targetGrid->setColumnStretch(1, 1);
    grid->addWidget(target, 5, 0, 1, 4);

    grid->addWidget(label(IDC_HEADER_LABEL), 6, 0);
    grid->addWidget(WithControlId(new QLineEdit(this), IDC_HEADER), 6, 1, 1, 3);
    grid->addWidget(label(IDC_FOOTER_LABEL), 7, 0);
    grid->addWidget(WithControlId(new QLineEdit(this), IDC_FOOTER), 7, 1, 1, 3);
    grid->addWidget(WithControlId(new QCheckBox(this), IDC_PAGE_BREAK), 8, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    // The button is found by the decimal text of its id, and the member-function pointer is called
    // on this view when it is clicked.
    auto clicked = [this](int id, auto handler)
    {
        connect(findChild<QAbstractButton*>(QString::number(id)), &QAbstractButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    clicked(IDC_ADD, &CReportProcessView::OnButtonAddItems);
    clicked(IDC_REMOVE, &CReportProcessView::OnButtonRemoveItems);
    clicked(IDC_MOVE_UP, &CReportProcessView::OnButtonMoveUp);
    clicked(IDC_MOVE_DOWN, &CReportProcessView::OnButtonMoveDown);
    clicked(IDC_BROWSE, &CReportProcessView::OnButtonBrowse);
    clicked(IDC_FILE, &CReportProcessView::OnRadioButtonFile);
    clicked(IDC_PRINTER, &CReportProcessView::OnRadioButtonPrinter);
    connect(m_pReportable, &QListWidget::itemSelectionChanged, this,
            [this] { OnSelChangeReportable(); });
    // A double click moves an item across, the same as the Add and Remove arrows.
    connect(m_pReportable, &QListWidget::itemDoubleClicked, this, [this] { OnButtonAddItems(); });
    connect(m_pSelected, &QListWidget::itemSelectionChanged, this,
            [this] { OnSelChangeSelected(); });
    connect(m_pSelected, &QListWidget::itemDoubleClicked, this, [this] { OnButtonRemoveItems(); });
}

bool CReportProcessView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut &&
        watched == findChild<QPlainTextEdit*>(QString::number(IDC_DESCRIPTION)))
        OnKillfocusDescription();
    return CProcessView::eventFilter(watched, event);
}

void CReportProcessView::OnInitialUpdate()
{
    SetFormText();
    LoadButtonIcons();
    // Printer is the default target, and no row is remembered for the description; the file
    // controls and the description stay disabled until a file target or a right-hand item is
    // chosen.
    m_nReportTo = 0;
    m_nDescItem = -1;
    EnableControls({IDC_FILE_NAME, IDC_BROWSE, IDC_DESCRIPTION}, false);
    if (!m_pSession)
        m_pSession = ::pGetSession();
    // In dialog mode the items are loaded at once; standalone views wait for DisplayObject.
    if (m_bInDialog)
    {
        GetReportableItems();
        SetState();
    }
    // Header, footer and page-break controls are always hidden, but their values still pass
    // through UpdateData.
    HideDlgs();
    UpdateData(false);
}

void CReportProcessView::SetFormText()
{
    SetFormTexts(*this, {{IDC_TITLE_LABEL, 932},
                         {IDC_REPORTABLE_LABEL, 911},
                         {IDC_SELECTED_LABEL, 912},
                         {IDC_DESCRIPTION_LABEL, 913},
                         {IDC_REPORT_TO, 914},
                         {IDC_PRINTER, 915},
                         {IDC_FILE, IDS_FILE},
                         {IDC_FILE_NAME_LABEL, 918},
                         {IDC_BROWSE, IDS_BROWSE},
                         {IDC_HEADER_LABEL, 909},
                         {IDC_FOOTER_LABEL, 910},
                         {IDC_PAGE_BREAK, 917}});
}

void CReportProcessView::LoadButtonIcons()
{
    for (const auto& [id, icon] : {std::pair{IDC_ADD, 178u}, std::pair{IDC_REMOVE, 180u},
                                   std::pair{IDC_MOVE_UP, 181u}, std::pair{IDC_MOVE_DOWN, 179u}})
        if (auto* button = findChild<QPushButton*>(QString::number(id)))
        {
            button->setIcon(LexLoadIcon(icon, ICON_SIZE, ICON_SIZE));
            button->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
        }
}

void CReportProcessView::HideDlgs()
{
    for (int id : {IDC_HEADER_LABEL, IDC_HEADER, IDC_FOOTER_LABEL, IDC_FOOTER, IDC_PAGE_BREAK})
        if (auto* control = findChild<QWidget*>(QString::number(id)))
            control->hide();
}

bool CReportProcessView::UpdateData(bool bSave)
{
    // The same member–control pairs are exchanged in both directions; m_nReportTo 0 is the printer
    // button and 1 is the file button, matching DisplayObject and bUpdateObject.
    return ::UpdateData(this, bSave,
                        [this](CDataExchange* pDX)
                        {
                            DDX_Text(pDX, IDC_TITLE, m_strReportTitle);
                            DDX_Text(pDX, IDC_FILE_NAME, m_strFileName);
                            DDX_Text(pDX, IDC_HEADER, m_strHeader);
                            DDX_Text(pDX, IDC_FOOTER, m_strFooter);
                            DDX_Check(pDX, IDC_PAGE_BREAK, m_bPageBreak);
                            DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
                            DDX_Radio(pDX, {IDC_PRINTER, IDC_FILE}, m_nReportTo);
                        });
}

void CReportProcessView::EnableControls(std::initializer_list<int> ids, bool bEnable)
{
    for (int id : ids)
        if (auto* control = findChild<QWidget*>(QString::number(id)))
            control->setEnabled(bEnable);
}

void CReportProcessView::EnableParentButton(int id, bool bEnable)
{
    // findChildren searches the whole subtree, so the view's own controls with the same id would
    // be found as well; the ancestor check leaves them alone.
    QWidget* parent = m_pDialog ? m_pDialog : parentWidget();
    if (!parent)
        return;
    // The parent's own buttons, not the view's controls of the same id.
    for (auto* button : parent->findChildren<QPushButton*>(QString::number(id)))
        if (!isAncestorOf(button))
            button->setEnabled(bEnable);
}

void CReportProcessView::SetDescriptionText(const CString& text)
{
    if (auto* edit = findChild<QPlainTextEdit*>(QString::number(IDC_DESCRIPTION)))
        edit->setPlainText(ToQString(text));
}

CString CReportProcessView::sGetDescriptionText() const
{
    const auto* edit = findChild<QPlainTextEdit*>(QString::number(IDC_DESCRIPTION));
    return edit ? FromQString(edit->toPlainText()) : CString();
}

bool CReportProcessView::bDescriptionEnabled() const
{
    const auto* edit = findChild<QPlainTextEdit*>(QString::number(IDC_DESCRIPTION));
    return edit && edit->isEnabled();
}

CReportInfo* CReportProcessView::pInfoOf(const QListWidgetItem* item)
{
    // The CReportInfo pointer is kept as an integer under UserRole; an item without that data
    // converts to 0 and yields null.
    return item ? reinterpret_cast<CReportInfo*>(item->data(Qt::UserRole).value<quintptr>())
                : nullptr;
}

QListWidgetItem* CReportProcessView::pMakeItem(const CString& title, CReportInfo* info)
{
    auto* item = new CReadingOrderItem(ToQString(title));
    // The item does not own the info; ClearListBox deletes it.
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(info)));
    return item;
}

void CReportProcessView::ClearListBox(QListWidget& list)
{
    // Signals are blocked so that emptying the list does not run the selection handlers. Items are
    // taken from the end so no row shifts, and each item is deleted together with its info.
    const QSignalBlocker quiet(list);
    while (list.count() > 0)
    {
        std::unique_ptr<QListWidgetItem> item(list.takeItem(list.count() - 1));
        delete pInfoOf(item.get());
    }
}

bool CReportProcessView::bReportableHas(const CString& title) const
{
    return !m_pReportable->findItems(ToQString(title), Qt::MatchExactly).isEmpty();
}

CSession* CReportProcessView::pGetItemSession() const
{
    // Outside dialog mode the application's current session is used, even when DisplayObject was
    // given another.
    return m_bInDialog ? m_pSession : ::pGetSession();
}

void CReportProcessView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    auto* process = dynamic_cast<CReportProcess*>(pNode);
    // For a node that is not a report process, only the node and session are stored, and the
    // controls keep what they showed.
    if (!process)
        return;
    m_pReportProcess = process;
    m_strFileName = process->sGetFileName();
    m_strFooter = process->sGetFooter();
    m_strHeader = process->sGetHeader();
    m_strReportTitle = process->sGetReportTitle();
    m_bPageBreak = process->bGetPageBreak() ? 1 : 0;

    // The left list is rebuilt first, so SetSelectedItems can move matching items across to the
    // right.
    GetReportableItems();
    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    process->GetReportedItems(titles, infos);
    SetSelectedItems(titles, infos);

    m_vecDescNames.clear();
    m_vecDescTexts.clear();
    process->GetItemDescriptions(m_vecDescNames, m_vecDescTexts);
    m_mapDescriptions.clear();
    // Names and texts pair by index, up to the shorter of the two vectors.
    VectorToMap(m_mapDescriptions, m_vecDescNames, m_vecDescTexts);
    m_nDescItem = -1;
    m_strDescription.Empty();
    SetState();

    // Any target other than the printer counts as the file target.
    const bool bToFile = process->eGetReportTarget() != CReportProcess::REPORT_TO_PRINTER;
    EnableControls({IDC_FILE_NAME, IDC_BROWSE}, bToFile);
    m_nReportTo = bToFile ? 1 : 0;
    UpdateData(false);
}

bool CReportProcessView::bUpdateObject()
{
    UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    UpdateData(true);
    // Without a process, the controls are still read into the members, and the call answers true.
    CReportProcess* process = m_pReportProcess;
    if (!process)
        return true;
    process->SetFooter(m_strFooter);
    process->SetHeader(m_strHeader);
    process->SetFileName(m_strFileName);
    process->SetReportTitle(m_strReportTitle);

    std::vector<CString> titles;
    std::vector<CReportInfo*> infos;
    // GetSelectedItems hands out clones, so the process gets its own infos while the list keeps
    // the originals.
    GetSelectedItems(titles, infos);
    process->SetReportedItems(titles, infos);
    process->SetPageBreak(m_bPageBreak != 0);
    process->SetReportTarget(m_nReportTo == 1 ? CReportProcess::REPORT_TO_FILE
                                              : CReportProcess::REPORT_TO_PRINTER);

    // The description being edited is stored first; the map is then turned back into the two
    // vectors, in map order.
    PutDescriptionToMap(false);
    m_nDescItem = -1;
    MapToVector(m_mapDescriptions, m_vecDescNames, m_vecDescTexts);
    process->SetItemDescriptions(m_vecDescNames, m_vecDescTexts);
    return true;
}

LRESULT CReportProcessView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SELECTED_ITEM_DROPPED)
        return OnSelectedItemDropped();
    return CProcessView::WindowProc(message, wParam, lParam);
}

void CReportProcessView::GetReportableItems()
{
    ClearListBox(*m_pReportable);
    const QSignalBlocker quiet(m_pReportable);
    // Without a session, no snapshots or corrections are offered; the equipment table and the
    // fixed items still are.
    if (CSession* session = pGetItemSession())
    {
        std::vector<CString> snapshots;
        session->GetSnapshotNames(snapshots);
        // A step of the sequence reports what the capture steps before it
        // will capture, though a run has yet to make those snapshots.
        if (CSequence* sequence = m_bInDialog ? nullptr : session->pGetSequence())
        {
            NODEPOS pos{};
            // Only the steps before this one are scanned; if this node is not in the sequence,
            // every step is scanned.
            for (CTreeNode* node = sequence->pGetFirstSubNode(pos); node && node != m_pNode;
                 node = sequence->pGetNextSubNode(pos))
                if (auto* capture = dynamic_cast<CCaptureProcess*>(node);
                    capture && !capture->sGetSnapshotName().IsEmpty() &&
                    (capture->bGetReportGraph() || capture->bGetReportList()) &&
                    std::find(snapshots.begin(), snapshots.end(), capture->sGetSnapshotName()) ==
                        snapshots.end())
                    snapshots.push_back(capture->sGetSnapshotName());
        }
        for (const CString& name : snapshots)
            m_pReportable->addItem(pMakeItem(name, new CReportInfo(REPORT_SNAPSHOT, nullptr)));
    }
    m_pReportable->addItem(pMakeItem(LexLoadString(IDS_EQUIPMENT_TABLE),
                                     new CReportInfo(REPORT_EQUIPMENT_TABLE, nullptr)));
    AddCorrectionItemsToList();
    for (const FixedItem& item : FIXED_ITEMS)
        m_pReportable->addItem(
            pMakeItem(LexLoadString(item.nText), new CReportInfo(item.nType, nullptr)));
}

void CReportProcessView::AddCorrectionItemsToList()
{
    CSession* session = pGetItemSession();
    if (!session)
        return;
    std::vector<CSignalPath*> paths;
    // A dialog offers corrections only for the active path; a sequence step offers them for every
    // named path.
    if (m_bInDialog)
    {
        if (CSignalPath* active = session->pGetActivePath())
            paths.push_back(active);
    }
    else
    {
        std::vector<CString> names;
        session->GetPathNames(names);
        for (const CString& name : names)
            if (CSignalPath* path = session->pGetPath(name))
                paths.push_back(path);
    }
    for (CSignalPath* path : paths)
    {
        std::vector<CDevice*> devices;
        path->GetDevices(devices, session->pGetResources());
        PutCorrVectorItemsToList(devices);
    }
}

void CReportProcessView::PutCorrVectorItemsToList(const std::vector<CDevice*>& devices)
{
    const QSignalBlocker quiet(m_pReportable);
    for (CDevice* device : devices)
    {
        // Null devices and CAutoDevice devices are skipped. Checking the title means a device on
        // two paths gets only one entry.
        if (!device || dynamic_cast<CAutoDevice*>(device))
            continue;
        const CString title = device->sGetNameAndNumber() + " " + LexLoadString(IDS_CORRECTIONS);
        if (bReportableHas(title))
            continue;
        auto* link = new CProxyNode;
        link->SetResourceNode(device, device->sGetPathFromRoot());
        m_pReportable->addItem(pMakeItem(title, new CReportInfo(REPORT_CORRECTION_TABLE, link)));
    }
}

void CReportProcessView::SetSelectedItems(const std::vector<CString>& titles,
                                          const std::vector<CReportInfo*>& infos)
{
    ClearListBox(*m_pSelected);
    const QSignalBlocker quietLeft(m_pReportable);
    const QSignalBlocker quietRight(m_pSelected);
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        // A match needs both the same title and the same element type (0 when there is no info),
        // so a snapshot titled like a fixed item is not taken for it.
        const int nType = i < infos.size() && infos[i] ? infos[i]->GetElementType() : 0;
        QListWidgetItem* match = nullptr;
        for (QListWidgetItem* candidate :
             m_pReportable->findItems(ToQString(titles[i]), Qt::MatchExactly))
            if (pInfoOf(candidate) && pInfoOf(candidate)->GetElementType() == nType)
            {
                match = candidate;
                break;
            }
        if (!match)
            continue; // a deleted snapshot or a device no longer on a path
        // The item is moved, not copied, so the left list no longer offers it.
        m_pSelected->addItem(m_pReportable->takeItem(m_pReportable->row(match)));
    }
}

void CReportProcessView::GetSelectedItems(std::vector<CString>& titles,
                                          std::vector<CReportInfo*>& infos) const
{
    titles.clear();
    infos.clear();
    for (int i = 0; i < m_pSelected->count(); ++i)
    {
        const QListWidgetItem* item = m_pSelected->item(i);
        const CReportInfo* info = pInfoOf(item);
        titles.push_back(FromQString(item->text()));
        // Items without an info give a null entry, so titles and infos stay paired by index.
        infos.push_back(info ? info->pClone() : nullptr);
    }
}

void CReportProcessView::VectorToMap(DescriptionMap& map, const std::vector<CString>& names,
                                     const std::vector<CString>& texts)
{
    const std::size_t n = std::min(names.size(), texts.size());
    for (std::size_t i = 0; i < n; ++i)
        map.emplace(names[i], texts[i]);
}

void CReportProcessView::MapToVector(const DescriptionMap& map, std::vector<CString>& names,
                                     std::vector<CString>& texts)
{
    names.clear();
    texts.clear();
    for (const auto& [name, text] : map)
    {
        names.push_back(name);
        texts.push_back(text);
    }
}

int CReportProcessView::PutDescriptionToMap(bool bUseRemembered)
{
    // With the description disabled, no right-hand item is being described, so nothing is stored
    // and 0 is returned.
    if (!bDescriptionEnabled())
        return 0;
    // true means the row whose text is shown now; false means the current row, and then only if
    // that row is also selected.
    const int nItem = bUseRemembered ? m_nDescItem : m_pSelected->currentRow();
    QListWidgetItem* item =
        nItem >= 0 && nItem < m_pSelected->count() ? m_pSelected->item(nItem) : nullptr;
    if (!item || (!bUseRemembered && !item->isSelected()))
    {
        m_nDescItem = -1;
        SetDescriptionText(CString());
        return 0;
    }
    const CString title = FromQString(item->text());
    const CString text = sGetDescriptionText();
    // An existing entry is overwritten even with empty text, but a new one is added only when the
    // text is non-empty, so unedited items leave the map unchanged.
    if (const auto it = m_mapDescriptions.find(title); it != m_mapDescriptions.end())
        it->second = text;
    else if (!text.IsEmpty())
        m_mapDescriptions.emplace(title, text);
    return 1;
}

void CReportProcessView::OnSelChangeSelected()
{
    // The text typed for the previously shown row is stored before the box is refilled for the new
    // selection.
    if (m_nDescItem != -1)
        PutDescriptionToMap(true);
    const QList<QListWidgetItem*> chosen = m_pSelected->selectedItems();
    if (chosen.isEmpty())
    {
        m_nDescItem = -1;
        SetDescriptionText(CString());
    }
    else
    {
        // The description is editable only while a right-hand item is selected; m_nDescItem
        // records its row for the next store.
        EnableControls({IDC_DESCRIPTION}, true);
        const auto it = m_mapDescriptions.find(FromQString(chosen.front()->text()));
        SetDescriptionText(it == m_mapDescriptions.end() ? CString() : it->second);
        m_nDescItem = m_pSelected->row(chosen.front());
    }
    SetState();
}

void CReportProcessView::OnSelChangeReportable()
{
    // Descriptions of left-hand items are shown disabled, and m_nDescItem -1 keeps that shown text
    // from being stored.
    EnableControls({IDC_DESCRIPTION}, false);
    const QListWidgetItem* current = m_pReportable->currentItem();
    const auto it =
        current ? m_mapDescriptions.find(FromQString(current->text())) : m_mapDescriptions.end();
    SetDescriptionText(it == m_mapDescriptions.end() ? CString() : it->second);
    m_nDescItem = -1;
}

void CReportProcessView::OnKillfocusDescription()
{
    PutDescriptionToMap(false);
}

void CReportProcessView::OnButtonAddItems()
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : m_pReportable->selectedItems())
        rows.push_back(m_pReportable->row(item));
    // Rows are taken in ascending order, and each take shifts later rows up by one, hence row -
    // nRemoved. Example: rows 2, 5, 7 are taken as 2, 4, 5.
    std::sort(rows.begin(), rows.end());
    {
        const QSignalBlocker quietLeft(m_pReportable);
        const QSignalBlocker quietRight(m_pSelected);
        int nRemoved = 0;
        for (int row : rows)
            m_pSelected->addItem(m_pReportable->takeItem(row - nRemoved++));
    }
    SetState();
    if (m_pSelected->count() > 0)
    {
        {
            // The last right-hand row is selected with signals blocked, and the handler is then
            // called directly, so it runs exactly once.
            const QSignalBlocker quiet(m_pSelected);
            m_pSelected->setCurrentRow(m_pSelected->count() - 1);
        }
        OnSelChangeSelected();
    }
    else
        OnSelChangeReportable();
}

void CReportProcessView::OnButtonRemoveItems()
{
    // The text is stored before the item moves; only the first selected item goes back, and row 0
    // becomes current afterwards.
    PutDescriptionToMap(false);
    m_nDescItem = -1;
    const QList<QListWidgetItem*> chosen = m_pSelected->selectedItems();
    {
        const QSignalBlocker quietLeft(m_pReportable);
        const QSignalBlocker quietRight(m_pSelected);
        if (!chosen.isEmpty())
            m_pReportable->addItem(m_pSelected->takeItem(m_pSelected->row(chosen.front())));
        if (m_pSelected->count() > 0)
            m_pSelected->setCurrentRow(0);
    }
    if (m_pSelected->count() > 0)
        OnSelChangeSelected();
    else
        OnSelChangeReportable();
    SetState();
}

void CReportProcessView::OnButtonMoveUp()
{
    // The current row counts only while something is selected; otherwise no move is made.
    const int nRow = m_pSelected->selectedItems().isEmpty() ? -1 : m_pSelected->currentRow();
    if (nRow > 0)
    {
        PutDescriptionToMap(false);
        {
            const QSignalBlocker quiet(m_pSelected);
            m_pSelected->insertItem(nRow - 1, m_pSelected->takeItem(nRow));
            m_pSelected->setCurrentRow(nRow - 1);
        }
        // m_nDescItem follows the moved item to its new row, so OnSelChangeSelected stores the
        // text for the same item and not its former neighbour.
        m_nDescItem = nRow - 1;
        OnSelChangeSelected();
    }
    SetState();
}

void CReportProcessView::OnButtonMoveDown()
{
    const int nRow = m_pSelected->selectedItems().isEmpty() ? -1 : m_pSelected->currentRow();
    // The last row cannot move down: with 3 items, only rows 0 and 1 qualify.
    if (nRow >= 0 && nRow < m_pSelected->count() - 1)
    {
        PutDescriptionToMap(false);
        {
            const QSignalBlocker quiet(m_pSelected);
            m_pSelected->insertItem(nRow + 1, m_pSelected->takeItem(nRow));
            m_pSelected->setCurrentRow(nRow + 1);
        }
        m_nDescItem = nRow + 1;
        OnSelChangeSelected();
    }
    SetState();
}

LRESULT CReportProcessView::OnSelectedItemDropped()
{
    // After a drag, the remembered row follows the selected item's new position.
    if (!m_pSelected->selectedItems().isEmpty())
        m_nDescItem = m_pSelected->currentRow();
    SetState();
    return 0;
}

void CReportProcessView::SetState()
{
    // Add needs only a non-empty left list, not a selection. Move buttons depend on position: with
    // 3 items and row 2 selected, Up is on and Down is off. The dialog's Print and Preview need at
    // least one chosen item.
    EnableControls({IDC_ADD}, m_pReportable->count() > 0);
    const int nCount = m_pSelected->count();
    const int nRow = m_pSelected->selectedItems().isEmpty() ? -1 : m_pSelected->currentRow();
    EnableControls({IDC_REMOVE}, nCount > 0);
    EnableControls({IDC_MOVE_UP}, nCount > 0 && nRow > 0);
    EnableControls({IDC_MOVE_DOWN}, nCount > 0 && nRow >= 0 && nRow < nCount - 1);
    EnableParentButton(IDC_PARENT_PRINT, nCount > 0);
    EnableParentButton(IDC_PARENT_PREVIEW, nCount > 0);
}

void CReportProcessView::OnRadioButtonFile()
{
    EnableControls({IDC_FILE_NAME, IDC_BROWSE}, true);
}

void CReportProcessView::OnRadioButtonPrinter()
{
    EnableControls({IDC_FILE_NAME, IDC_BROWSE}, false);
}

void CReportProcessView::OnButtonBrowse()
{
    // The filter uses the MFC form of description, bar, pattern, ending in two bars.
    const CString filter = LexLoadString(report_texts::IDS_REPORT) + " " + LexLoadString(IDS_FILE) +
                           " (*.rtf)|*.rtf||";
    CCustomFileDialog dialog(
        false, LexLoadString(button_texts::IDS_OK), LexLoadString(button_texts::IDS_CANCEL), "rtf",
        "*.rtf", CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT, filter, nullptr);
    dialog.setWindowTitle(
        ToQString(LexLoadString(report_texts::IDS_REPORT) + " " + LexLoadString(IDS_BROWSE)));
    // The folder of the current name: up to its last separator of either kind.
    UpdateData(true);
    // ReverseFind gives -1 when a separator is absent, and max takes the later one: "C:\r\a.rtf"
    // gives the folder "C:\r", while a bare "a.rtf" sets no folder.
    const int nSlash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    if (nSlash >= 0)
        dialog.setDirectory(ToQString(m_strFileName.Left(nSlash)));
    if (dialog.DoModal() != IDOK)
        return;
    const CString chosen = dialog.GetPathName();
    CReportProcess::ChooseReportFile(chosen);
    // Only the edit box changes here; m_strFileName takes the new name at the next
    // UpdateData(true).
    if (auto* edit = findChild<QLineEdit*>(QString::number(IDC_FILE_NAME)))
        edit->setText(ToQString(chosen));
}
