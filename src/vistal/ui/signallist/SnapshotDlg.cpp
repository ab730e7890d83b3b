/*
 * Lets the user make, list, preview, rename and delete the session's named snapshots. The
 * constructor creates the controls under their ids, and the name edit and the buttons are found
 * again by findChild under the id's number. Create captures the graph view and the signal list
 * view as RTF text, joins them and stores the result in the session under the typed name. Renaming
 * edits the list item in place: m_renaming holds the old name from the Rename click until the
 * editor closes, and OnEndLabelEdit reports the result to the session. Clicking a snapshot enables
 * the view, delete and rename buttons, and focus in the name edit disables them.
 */
#include "vistal/ui/signallist/SnapshotDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "richtext/RichText.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/graph/ViewCaptures.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/signallist/SnapshotPreviewDlg.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Names that differ only in case count as one, for example "Alpha" and "ALPHA".
bool bSameIgnoringCase(const CString& a, const CString& b)
{
    return QString::compare(ToQString(a), ToQString(b), Qt::CaseInsensitive) == 0;
}

// The name edit box gains the focus.
class NameEdit : public QLineEdit
{
public:
    NameEdit(CSnapshotDlg& dialog) : QLineEdit(&dialog), m_dialog(dialog) {}

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // Focus in the name edit disables the buttons that act on a selected snapshot.
        m_dialog.OnSetfocusEditSnapshotName();
    }

private:
    CSnapshotDlg& m_dialog;
};
} // namespace

CSnapshotDlg::CSnapshotDlg(CSession* pSession, QWidget* pParent)
    : CBaseDialog(TEMPLATE, pParent), m_pSession(pSession)
{
    auto* name = WithControlId(new NameEdit(*this), IDC_NAME);
    auto* label = WithControlId(new QLabel(this), IDC_NAME_LABEL);
    m_pGraph = WithControlId(new QCheckBox(this), IDC_GRAPH);
    m_pList = WithControlId(new QCheckBox(this), IDC_LIST);
    QPushButton* create = pMakeButton(IDC_CREATE);
    // Enter in the dialog presses Create.
    create->setDefault(true);
    auto* group = WithControlId(new QGroupBox(this), IDC_STORED_GROUP);
    m_pSnapshots = WithControlId(new QListWidget(group), IDC_SNAPSHOTS);
    // At most one item is selected, so nGetSelected's first selected item is the selection.
    m_pSnapshots->setSelectionMode(QAbstractItemView::SingleSelection);
    // Items are edited only through Rename.
    m_pSnapshots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPushButton* view = pMakeButton(IDC_VIEW);
    QPushButton* remove = pMakeButton(IDC_DELETE);
    QPushButton* rename = pMakeButton(IDC_RENAME);
    QPushButton* close = pMakeButton(IDC_CLOSE);
    QPushButton* help = pMakeButton(IDC_HELP);

    connect(create, &QPushButton::clicked, this, [this] { OnButtonCreate(); });
    connect(view, &QPushButton::clicked, this, [this] { OnButtonView(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnButtonDelete(); });
    connect(rename, &QPushButton::clicked, this, [this] { OnButtonRename(); });
    connect(close, &QPushButton::clicked, this, [this] { OnButtonClose(); });
    connect(help, &QPushButton::clicked, this, [this] { Onhelp(); });
    connect(m_pSnapshots, &QListWidget::itemClicked, this, [this] { OnClickListSnapshots(); });
    connect(m_pSnapshots, &QListWidget::itemDoubleClicked, this,
            [this] { OnDblclkListSnapshots(); });
    // An accepted label edit changes the item first; a cancelled one only
    // closes the editor.
    connect(m_pSnapshots, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item)
            {
                // OnEndLabelEdit clears m_renaming, so the editor's closing that follows an
                // accepted edit finds nothing left to do.
                if (m_renaming)
                    OnEndLabelEdit(FromQString(item->text()));
            });
    connect(m_pSnapshots->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this]
            {
                if (m_renaming)
                    OnEndLabelEdit(std::nullopt);
            });

    auto* top = new QGridLayout;
    top->addWidget(label, 0, 0);
    top->addWidget(name, 0, 1);
    top->addWidget(create, 0, 2);
    top->addWidget(m_pGraph, 1, 1);
    top->addWidget(m_pList, 2, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {view, remove, rename})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* stored = new QHBoxLayout(group);
    stored->addWidget(m_pSnapshots, 1);
    stored->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    bottom->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);
    ResizeToTemplate(260, 200);
}

// The graph text comes first, then the returns PutReturn(2) adds, then the list text when there is
// any; an empty graph text still leaves the returns before the list.
CString CSnapshotDlg::sGetCombinedSnapshot(const CString& graph, const CString& list)
{
    CRichText joined;
    joined.SetTextRTF(graph);
    joined.PutReturn(2);
    if (!list.IsEmpty())
        joined.AppendTextRTF(list);
    return joined.GetTextRTF();
}

bool CSnapshotDlg::OnInitDialog()
{
    // Both parts are checked at every opening.
    m_bGraph = 1;
    m_bList = 1;
    SetFormText();
    LoadNames();
    CBaseDialog::OnInitDialog();
    findChild<QLineEdit*>(QString::number(IDC_NAME))->deselect();
    // Nothing is selected yet, so the buttons that need a selection start disabled.
    SetButtonState(false);
    findChild<QLineEdit*>(QString::number(IDC_NAME))->setFocus();
    return true;
}

void CSnapshotDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Check(pDX, IDC_GRAPH, m_bGraph);
    DDX_Check(pDX, IDC_LIST, m_bList);
}

void CSnapshotDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(1002)));
    SetFormTexts(*this, {{IDC_NAME_LABEL, 1454},
                         {IDC_GRAPH, 997},
                         {IDC_LIST, 998},
                         {IDC_CREATE, 999},
                         {IDC_STORED_GROUP, 1001},
                         {IDC_VIEW, 3545},
                         {IDC_DELETE, 1445},
                         {IDC_RENAME, 1446},
                         {IDC_CLOSE, 1482},
                         {IDC_HELP, 1442}});
}

void CSnapshotDlg::LoadNames()
{
    m_pSnapshots->clear();
    // Without a session the list stays empty.
    if (!m_pSession)
        return;
    std::vector<CString> names;
    m_pSession->GetSnapshotNames(names);
    for (const CString& name : names)
        m_pSnapshots->addItem(ToQString(name));
}

void CSnapshotDlg::SetButtonState(bool bEnable)
{
    for (int id : {IDC_DELETE, IDC_RENAME, IDC_VIEW})
        findChild<QPushButton*>(QString::number(id))->setEnabled(bEnable);
}

int CSnapshotDlg::nGetSelected() const
{
    const QList<QListWidgetItem*> selected = m_pSnapshots->selectedItems();
    // -1 when nothing is selected, else the row of the one selected item.
    return selected.isEmpty() ? -1 : m_pSnapshots->row(selected.front());
}

// Row nSkip is left out, so a renamed item is not compared with its own old text.
bool CSnapshotDlg::bListed(const CString& text, int nSkip) const
{
    for (int row = 0; row < m_pSnapshots->count(); ++row)
        if (row != nSkip && bSameIgnoringCase(FromQString(m_pSnapshots->item(row)->text()), text))
            return true;
    return false;
}

void CSnapshotDlg::FocusName()
{
    auto* name = findChild<QLineEdit*>(QString::number(IDC_NAME));
    name->setFocus();
    name->selectAll();
    SetButtonState(false);
}

CString CSnapshotDlg::sCaptureGraph()
{
    return sCaptureGraphView(pGetGraphView());
}

CString CSnapshotDlg::sCaptureList()
{
    CString text;
    // Any other list view gives an empty text, and the snapshot then holds the graph part only.
    if (auto* view = dynamic_cast<CSignalListView*>(pGetListView()))
        view->Capture(text);
    return text;
}

void CSnapshotDlg::OnButtonCreate()
{
    // Reads the name and both check boxes from the controls; a failed read stops here.
    if (!UpdateData(true))
        return;
    // A Create that cannot make a snapshot says why.
    if (m_strName.IsEmpty())
        WarningMessage(IDS_NEEDS_NAME, this);
    else if (!m_bGraph && !m_bList)
        WarningMessage(IDS_NEEDS_VIEW, this);
    else if (bListed(m_strName))
        WarningMessage(IDS_DUPLICATE_NAME, this);
    else if (m_pSession)
    {
        // An unchecked part is captured as an empty text.
        const CString graph = m_bGraph ? sCaptureGraph() : CString();
        const CString list = m_bList ? sCaptureList() : CString();
        m_pSession->InsertSnapshot(m_strName, sGetCombinedSnapshot(graph, list));
        // The new name is appended at the end of the list.
        m_pSnapshots->addItem(ToQString(m_strName));
        // The name is emptied and written back to the edit box.
        m_strName.Empty();
        UpdateData(false);
    }
    // Runs after a warning too, so the user can type a new name at once.
    FocusName();
}

void CSnapshotDlg::OnButtonDelete()
{
    const int row = nGetSelected();
    if (row < 0 || !m_pSession)
        return;
    // The question is asked only when the application's setting calls for it.
    if (bGetAppUserPromptForDelete())
    {
        CMessageBoxRequest question;
        question.sText = LexLoadString(IDS_CONFIRM_DELETE);
        question.nType = MB_YESNO | MB_ICONQUESTION;
        question.nId = IDS_CONFIRM_DELETE;
        question.pParent = this;
        if (user_messages::Get().nMessageBox(question) != IDYES)
            return;
    }
    m_pSession->bDeleteSnapshot(FromQString(m_pSnapshots->item(row)->text()));
    // takeItem hands the item back, so it is deleted here.
    delete m_pSnapshots->takeItem(row);
}

void CSnapshotDlg::OnButtonRename()
{
    const int row = nGetSelected();
    if (row < 0)
        return;
    QListWidgetItem* item = m_pSnapshots->item(row);
    {
        // A change of flags is reported as a change of the item.
        const QSignalBlocker quiet(m_pSnapshots);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Set before the editor opens, so the end-of-edit handlers act on it.
    m_renaming = FromQString(item->text());
    m_pSnapshots->setFocus();
    m_pSnapshots->editItem(item);
}

void CSnapshotDlg::OnEndLabelEdit(const std::optional<CString>& newText)
{
    const std::optional<CString> old = std::exchange(m_renaming, std::nullopt);
    const int row = nGetSelected();
    if (!old || row < 0)
        return;
    QListWidgetItem* item = m_pSnapshots->item(row);
    const CString name = newText.value_or(CString());
    // The new name is refused when it is empty, held by another row, equal to the old name
    // ignoring case, or when there is no session. For example, renaming "Run1" to "run1" is
    // refused, and the item shows "Run1" again.
    const bool bAccepted =
        !name.IsEmpty() && !bListed(name, row) && !bSameIgnoringCase(name, *old) && m_pSession;
    {
        // Signals are blocked so that setting the text does not come back through itemChanged.
        const QSignalBlocker quiet(m_pSnapshots);
        item->setText(ToQString(bAccepted ? name : *old));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    // The session is renamed only for an accepted name, after the item shows it.
    if (bAccepted)
        m_pSession->RenameSnapshot(*old, name);
}

void CSnapshotDlg::OnButtonView()
{
    const int row = nGetSelected();
    if (row >= 0)
        ShowPreview(FromQString(m_pSnapshots->item(row)->text()));
}

void CSnapshotDlg::ShowPreview(const CString& name)
{
    // The preview runs modally and returns when it is closed.
    CSnapshotPreviewDlg preview(m_pSession, name, this);
    preview.DoModal();
}

void CSnapshotDlg::OnButtonClose()
{
    OnClose();
}

void CSnapshotDlg::Onhelp()
{
    // Sends the main window's help command; nothing happens without an application or a main
    // window.
    if (CMessageTarget* frame = pGetApp() ? pGetApp()->pGetMainWnd() : nullptr)
        frame->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}

void CSnapshotDlg::OnSetfocusEditSnapshotName()
{
    SetButtonState(false);
}

void CSnapshotDlg::OnClickListSnapshots()
{
    // The buttons follow whether a snapshot is selected after the click.
    SetButtonState(nGetSelected() >= 0);
}
