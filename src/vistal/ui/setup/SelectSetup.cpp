/*
 * A modal dialog for picking, saving into or managing test setups held in folders under a setups
 * folder. pShowNew, pShowSave and ShowManage each call Prepare, which sets the mode, title and
 * visible buttons and fills the folder combo, then run the dialog. OnOK settles the resulting
 * setup and folder name. Each combo entry and list item carries its node pointer as item data. The
 * folder combo chooses which folder's setups fill the list, and typing a new folder name then
 * leaving the combo creates that folder. Typing a name selects the matching setup, and leaving the
 * description writes it to the setup. The counter m_nRefreshing, raised by Refreshing, makes the
 * handlers ignore signals caused by the dialog's own control changes.
 */
#include "vistal/ui/setup/SelectSetup.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/TestSetup.h"
#include "platform/MessageTarget.h"
#include "support/Folder.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/ReadingOrder.h"
#include "widgery/ui/WindowRecords.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace
{
// Texts.
constexpr unsigned int IDS_FOLDER = 362;
constexpr unsigned int IDS_SETUP_NAME = 321;
constexpr unsigned int IDS_DESCRIPTION = 322;
constexpr unsigned int IDS_DELETE_SETUP = 324;
constexpr unsigned int IDS_DELETE_SETUP_FOLDER = 323;
constexpr unsigned int IDS_TITLE_NEW = 1484;
constexpr unsigned int IDS_TITLE_SAVE = 1485;
constexpr unsigned int IDS_TITLE_MANAGE = 349;
constexpr unsigned int IDS_SAVE = 1483;
constexpr unsigned int IDS_DELETE_FOLDER_QUESTION = 4807;
constexpr unsigned int IDS_REPLACE_QUESTION = 4823;
// Icons of the small buttons.
constexpr unsigned int ICON_UP = 174;
constexpr unsigned int ICON_DOWN = 175;
constexpr unsigned int ICON_DELETE_FOLDER = 176;
constexpr unsigned int ICON_DELETE_SETUP = 177;
// Template 149 measures 331 by 212 dialog units.
constexpr int SELECT_SETUP_WIDTH = 496;
constexpr int SELECT_SETUP_HEIGHT = 345;

QString label(unsigned int id)
{
    // Appends a colon to the loaded text, so "Folder" becomes "Folder:".
    return ToQString(LexLoadString(id) + ":");
}

template <class W> W* control(W* widget, int id)
{
    // The object name carries the numeric control id as text.
    widget->setObjectName(QString::number(id));
    return widget;
}

QAbstractButton* iconButton(int id, unsigned int icon, unsigned int tip, QWidget* parent)
{
    auto* button = control(new QToolButton(parent), id);
    button->setIcon(LexLoadIcon(icon, 16, 16));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(LexLoadQString(tip));
    return button;
}

QVariant nodeData(CTreeNode* node)
{
    // The pointer is kept as an integer; nodeOf turns it back, so an item is usable only while its
    // node is alive, which is why the delete handlers remove the item together with the node.
    return QVariant::fromValue(reinterpret_cast<quintptr>(node));
}

CTreeNode* nodeOf(const QVariant& data)
{
    return reinterpret_cast<CTreeNode*>(data.value<quintptr>());
}

CString trimmed(const QString& s)
{
    CString result = FromQString(s);
    // Both ends are trimmed, so " Bench " matches a folder or setup named "Bench".
    result.TrimLeft();
    result.TrimRight();
    return result;
}

int ask(unsigned int id, const CString& message, const CString& caption, unsigned int type,
        QWidget* parent)
{
    CMessageBoxRequest request;
    request.sText = message;
    request.sCaption = caption;
    request.nType = type;
    request.nId = id;
    request.pParent = parent;
    // Returns the button id the message service reports, which callers compare with IDOK or IDYES.
    return user_messages::Get().nMessageBox(request);
}
} // namespace

// Holds the controls' signals off while the dialog changes its controls.
class CSelectSetup::Refreshing
{
public:
    // A counter rather than a flag, so nested Refreshing scopes work: an inner scope ending still
    // leaves the outer one blocking.
    explicit Refreshing(CSelectSetup& dialog) : m_dialog(dialog) { ++m_dialog.m_nRefreshing; }
    ~Refreshing() { --m_dialog.m_nRefreshing; }
    Refreshing(const Refreshing&) = delete;
    Refreshing& operator=(const Refreshing&) = delete;

private:
    CSelectSetup& m_dialog;
};

CSelectSetup::CSelectSetup(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(TEMPLATE));
    m_pOK = control(new QPushButton(this), IDOK);
    m_pOK->setDefault(true);
    m_pCancel = control(new QPushButton(this), IDCANCEL);
    m_pHelp = control(new QPushButton(this), IDC_HELP);
    m_pFolderLabel = control(new QLabel(this), IDC_FOLDER_LABEL);
    m_pNameLabel = control(new QLabel(this), IDC_NAME_LABEL);
    m_pDescriptionLabel = control(new QLabel(this), IDC_DESCRIPTION_LABEL);
    m_pFolders = control(new QComboBox(this), IDC_FOLDERS);
    m_pFolders->setEditable(true);
    // NoInsert keeps typed text from becoming a combo entry; new folders are made only in
    // OnFolderKillFocus.
    m_pFolders->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, typing is not completed to an existing folder name.
    m_pFolders->setCompleter(nullptr);
    m_pSetupsList = control(new QListWidget(this), IDC_SETUPS);
    m_pUp = iconButton(IDC_UP, ICON_UP, setup_texts::IDS_MOVE_UP, this);
    m_pDown = iconButton(IDC_DOWN, ICON_DOWN, setup_texts::IDS_MOVE_DOWN, this);
    m_pDeleteSetup = iconButton(IDC_DELETE_SETUP, ICON_DELETE_SETUP, IDS_DELETE_SETUP, this);
    m_pDeleteFolder =
        iconButton(IDC_DELETE_FOLDER, ICON_DELETE_FOLDER, IDS_DELETE_SETUP_FOLDER, this);
    m_pName = control(new QLineEdit(this), IDC_NAME);
    m_pDescription = control(new QPlainTextEdit(this), IDC_DESCRIPTION);
    // Tab leaves the description, so its focus-out, which saves the text, is reachable by
    // keyboard.
    m_pDescription->setTabChangesFocus(true);
    m_pDescription->setFixedHeight(64);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_pFolders, 1);
    folderRow->addWidget(m_pDeleteFolder);
    auto* moveColumn = new QVBoxLayout;
    moveColumn->addWidget(m_pUp);
    moveColumn->addWidget(m_pDown);
    moveColumn->addWidget(m_pDeleteSetup);
    moveColumn->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_pSetupsList, 1);
    listRow->addLayout(moveColumn);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pFolderLabel);
    left->addLayout(folderRow);
    left->addLayout(listRow, 1);
    left->addWidget(m_pNameLabel);
    left->addWidget(m_pName);
    left->addWidget(m_pDescriptionLabel);
    left->addWidget(m_pDescription);
    auto* right = new QVBoxLayout;
    // The spacing lines the OK button up with the folder row rather than its label.
    right->addSpacing(m_pFolderLabel->sizeHint().height());
    right->addWidget(m_pOK);
    right->addWidget(m_pCancel);
    right->addWidget(m_pHelp);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(SELECT_SETUP_WIDTH, SELECT_SETUP_HEIGHT);

    connect(m_pFolders, &QComboBox::currentIndexChanged, this, [this] { OnFolderSelChange(); });
    connect(m_pFolders, &QComboBox::editTextChanged, this, [this] { OnFolderEditChange(); });
    // The filter watches both the combo and its line edit, because key presses and focus changes
    // arrive at the line edit.
    m_pFolders->installEventFilter(this);
    m_pFolders->lineEdit()->installEventFilter(this);
    connect(m_pSetupsList, &QListWidget::currentRowChanged, this, [this] { OnSetupSelChange(); });
    connect(m_pSetupsList, &QListWidget::itemDoubleClicked, this, [this] { OnSetupDblClk(); });
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnNameChange(); });
    m_pDescription->installEventFilter(this);
    connect(m_pUp, &QAbstractButton::clicked, this, [this] { OnUp(); });
    connect(m_pDown, &QAbstractButton::clicked, this, [this] { OnDown(); });
    connect(m_pDeleteSetup, &QAbstractButton::clicked, this, [this] { OnDeleteSetup(); });
    connect(m_pDeleteFolder, &QAbstractButton::clicked, this, [this] { OnDeleteFolder(); });
    connect(m_pHelp, &QAbstractButton::clicked, this, [this] { OnHelp(); });
    connect(m_pOK, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}

CSelectSetup::~CSelectSetup()
{
    // The controls outlive this part of the dialog: their last focus events
    // must not reach the handlers.
    m_pFolders->removeEventFilter(this);
    m_pFolders->lineEdit()->removeEventFilter(this);
    m_pDescription->removeEventFilter(this);
}

CTestSetup* CSelectSetup::pShowNew(CTreeNode* setupsFolder, CString& folderName)
{
    Prepare(MODE_NEW, setupsFolder, folderName);
    // The setup and folder name are returned only when the dialog ended through OnOK.
    if (DoModal() != IDOK)
        return nullptr;
    folderName = m_strFolderName;
    return m_pSetup;
}

CTestSetup* CSelectSetup::pShowSave(CTreeNode* setupsFolder, CString& folderName)
{
    Prepare(MODE_SAVE, setupsFolder, folderName);
    if (DoModal() != IDOK)
        return nullptr;
    folderName = m_strFolderName;
    return m_pSetup;
}

void CSelectSetup::ShowManage(CTreeNode* setupsFolder, CString& folderName)
{
    Prepare(MODE_MANAGE, setupsFolder, folderName);
    DoModal();
    // Manage writes the folder name back however the dialog closed, including Escape.
    folderName = m_strFolderName;
}

int CSelectSetup::DoModal()
{
    // OnOK ends with done(IDOK); any other result, such as Escape, is reported as IDCANCEL.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CSelectSetup::Prepare(MODE mode, CTreeNode* setupsFolder, const CString& folderName)
{
    m_eMode = mode;
    m_pSetups = setupsFolder;
    m_strFolderName = folderName;
    SetFormText();
    // New disables the description and hides the four small buttons, Save relabels OK, and Manage
    // relabels OK and hides Cancel; SetFormText has just reset the button texts, so an earlier
    // mode's labels do not carry over.
    switch (m_eMode)
    {
    case MODE_NEW:
        setWindowTitle(LexLoadQString(IDS_TITLE_NEW));
        m_pDescription->setEnabled(false);
        for (QAbstractButton* button : {m_pUp, m_pDown, m_pDeleteSetup, m_pDeleteFolder})
            button->setVisible(false);
        break;
    case MODE_SAVE:
        setWindowTitle(LexLoadQString(IDS_TITLE_SAVE));
        m_pOK->setText(LexLoadQString(IDS_SAVE));
        break;
    case MODE_MANAGE:
        setWindowTitle(LexLoadQString(IDS_TITLE_MANAGE));
        m_pOK->setText(LexLoadQString(setup_texts::IDS_CLOSE));
        m_pCancel->setVisible(false);
        break;
    }
    // Runs after the mode is set, because DisplaySetups checks bCanEdit.
    FillFolders();
}

void CSelectSetup::SetFormText()
{
    m_pOK->setText(LexLoadQString(button_texts::IDS_OK));
    m_pCancel->setText(LexLoadQString(button_texts::IDS_CANCEL));
    m_pHelp->setText(LexLoadQString(button_texts::IDS_HELP));
    m_pFolderLabel->setText(label(IDS_FOLDER));
    m_pNameLabel->setText(label(IDS_SETUP_NAME));
    m_pDescriptionLabel->setText(label(IDS_DESCRIPTION));
}

void CSelectSetup::FillFolders()
{
    {
        // Signals are blocked so that clearing and inserting do not run OnFolderSelChange on
        // half-filled data.
        const Refreshing refreshing(*this);
        m_pFolders->clear();
        if (m_pSetups)
        {
            NODEPOS pos;
            for (CTreeNode* folder = m_pSetups->pGetFirstSubNode(pos); folder;
                 folder = m_pSetups->pGetNextSubNode(pos))
                nAddFolder(folder);
        }
        m_pFolders->setCurrentIndex(-1);
    }
    // Restores the previous folder by exact text; "bench" does not restore "Bench" here, unlike
    // nFindFolder.
    if (!m_strFolderName.IsEmpty())
        for (int row = 0; row < m_pFolders->count(); ++row)
            if (FromQString(m_pFolders->itemText(row)) == m_strFolderName)
            {
                const Refreshing refreshing(*this);
                m_pFolders->setCurrentIndex(row);
                break;
            }
    // Falls back to the first folder when the name is empty or not found.
    if (m_pFolders->currentIndex() < 0 && m_pFolders->count() > 0)
    {
        const Refreshing refreshing(*this);
        m_pFolders->setCurrentIndex(0);
    }
    // Called directly because the signals were blocked while the current folder was set.
    DisplaySetups(pSelectedFolder());
    // Pushes the name and description held in the members into the edits.
    UpdateData(false);
}

void CSelectSetup::DisplaySetups(CTreeNode* folder)
{
    const Refreshing refreshing(*this);
    m_pSetupsList->clear();
    // While editing is allowed, every button is turned off first; the folder delete and Save's OK
    // come back on only if a folder is shown.
    if (bCanEdit())
    {
        DisableSetupButtons();
        m_pDeleteFolder->setEnabled(false);
        if (m_eMode == MODE_SAVE)
            m_pOK->setEnabled(false);
    }
    if (!folder)
        return;
    if (bCanEdit())
    {
        m_pDeleteFolder->setEnabled(true);
        if (m_eMode == MODE_SAVE)
            m_pOK->setEnabled(true);
    }
    CWaitCursor wait;
    try
    {
        NODEPOS pos;
        for (CTreeNode* node = folder->pGetFirstSubNode(pos); node;
             node = folder->pGetNextSubNode(pos))
        {
            // Each item is appended to the list with its node stored under Qt::UserRole.
            auto* item = new QListWidgetItem(ToQString(node->sGetName()), m_pSetupsList);
            item->setData(Qt::UserRole, nodeData(node));
        }
    }
    catch (const std::exception& e) // reported; the dialog stays usable
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &e, this);
    }
}

void CSelectSetup::UpdateData(bool save)
{
    if (save)
    {
        // Stored untrimmed; OnOK and OnDescriptionKillFocus trim the name themselves.
        m_strName = FromQString(m_pName->text());
        m_strDescription = FromQString(m_pDescription->toPlainText());
        return;
    }
    // Blocked so that setText does not run OnNameChange, which would reset m_pSetup.
    const Refreshing refreshing(*this);
    m_pName->setText(ToQString(m_strName));
    m_pDescription->setPlainText(ToQString(m_strDescription));
}

void CSelectSetup::EnableMoveButtons(int row)
{
    if (!bCanEdit())
        return;
    // Needs both a chosen setup and a row; for row 0 of 3, Up is off and Down and Delete are on.
    const bool chosen = m_pSetup != nullptr && row >= 0;
    m_pUp->setEnabled(chosen && row > 0);
    m_pDown->setEnabled(chosen && row < m_pSetupsList->count() - 1);
    m_pDeleteSetup->setEnabled(chosen);
}

void CSelectSetup::DisableSetupButtons()
{
    if (!bCanEdit())
        return;
    m_pUp->setEnabled(false);
    m_pDown->setEnabled(false);
    m_pDeleteSetup->setEnabled(false);
}

CTreeNode* CSelectSetup::pSelectedFolder() const
{
    const int row = m_pFolders->currentIndex();
    return row < 0 ? nullptr : nodeOf(m_pFolders->itemData(row));
}

CTreeNode* CSelectSetup::pListNode(int row) const
{
    const QListWidgetItem* item = row < 0 ? nullptr : m_pSetupsList->item(row);
    return item ? nodeOf(item->data(Qt::UserRole)) : nullptr;
}

int CSelectSetup::nFindFolder(const CString& name) const
{
    for (int row = 0; row < m_pFolders->count(); ++row)
        if (FromQString(m_pFolders->itemText(row)).CompareNoCase(name.c_str()) == 0)
            return row;
    return -1;
}

int CSelectSetup::nAddFolder(CTreeNode* folder)
{
    // Sorted as a sorted combo box sorts: without regard to case.
    const QString name = ToQString(folder->sGetName());
    // Walks past every entry that sorts before or equal to the name; inserting "Beta" into Alpha,
    // Gamma gives row 1, and an equal name goes after the existing one.
    int row = 0;
    while (row < m_pFolders->count() &&
           reading_order::nCompare(m_pFolders->itemText(row), name) <= 0)
        ++row;
    m_pFolders->insertItem(row, name, nodeData(folder));
    return row;
}

void CSelectSetup::OnFolderSelChange()
{
    // Ignores index changes the dialog makes itself.
    if (m_nRefreshing)
        return;
    DisplaySetups(pSelectedFolder());
}

void CSelectSetup::OnFolderEditChange()
{
    if (m_nRefreshing)
        return;
    // The list follows whichever folder matches the typed text, and empties while none does; "Ben"
    // shows nothing until "Bench" is complete.
    const int row = nFindFolder(trimmed(m_pFolders->currentText()));
    DisplaySetups(row < 0 ? nullptr : nodeOf(m_pFolders->itemData(row)));
}

void CSelectSetup::OnFolderKillFocus()
{
    // Without a setups folder there is nowhere to create a folder.
    if (m_nRefreshing || !m_pSetups)
        return;
    const CString name = trimmed(m_pFolders->currentText());
    if (name.IsEmpty())
        return;
    const int row = nFindFolder(name);
    // An existing folder is only made current; the list already follows it through
    // OnFolderEditChange.
    if (row >= 0)
    {
        if (row != m_pFolders->currentIndex())
        {
            const Refreshing refreshing(*this);
            m_pFolders->setCurrentIndex(row);
        }
        return;
    }
    CTreeNode* folder = nullptr;
    {
        CWaitCursor wait;
        // The new folder is owned by the unique_ptr until AddSubNode has run, and then passes to
        // the setups folder.
        auto created = std::make_unique<CFolder>(false);
        created->SetName(name);
        m_pSetups->AddSubNode(created.get());
        folder = created.release();
    }
    {
        const Refreshing refreshing(*this);
        // Inserted in sorted order and made current with signals blocked.
        m_pFolders->setCurrentIndex(nAddFolder(folder));
    }
    DisplaySetups(folder);
}

void CSelectSetup::OnSetupSelChange()
{
    if (m_nRefreshing)
        return;
    const int row = m_pSetupsList->currentRow();
    // With no current row m_pSetup keeps its value; a node that is not a test setup gives null.
    if (row >= 0)
        m_pSetup = dynamic_cast<CTestSetup*>(pListNode(row));
    m_strName = m_pSetup ? m_pSetup->sGetName() : CString();
    m_strDescription = m_pSetup ? m_pSetup->sGetDescription() : CString();
    EnableMoveButtons(row);
    // Pushed under Refreshing, so OnNameChange does not undo the selection.
    UpdateData(false);
}

void CSelectSetup::OnSetupDblClk()
{
    // In Manage a double click does nothing.
    if (m_eMode == MODE_NEW || m_eMode == MODE_SAVE)
        OnOK();
}

void CSelectSetup::OnNameChange()
{
    if (m_nRefreshing)
        return;
    // Runs on every keystroke: typing "bench 1" selects "Bench 1", no match clears the list's
    // current row and m_pSetup, and an empty name leaves the list as it is.
    m_strName = trimmed(m_pName->text());
    m_pSetup = nullptr;
    int found = -1;
    if (!m_strName.IsEmpty())
    {
        for (int row = 0; row < m_pSetupsList->count() && found < 0; ++row)
            if (FromQString(m_pSetupsList->item(row)->text()).CompareNoCase(m_strName.c_str()) == 0)
                found = row;
        const Refreshing refreshing(*this);
        m_pSetupsList->setCurrentRow(found);
        if (found >= 0)
            m_pSetup = dynamic_cast<CTestSetup*>(pListNode(found));
    }
    if (m_pSetup)
        m_strDescription = m_pSetup->sGetDescription();
    {
        const Refreshing refreshing(*this);
        // The description edit is refreshed even without a match, showing the description held
        // last.
        m_pDescription->setPlainText(ToQString(m_strDescription));
    }
    EnableMoveButtons(found);
}

void CSelectSetup::OnDescriptionKillFocus()
{
    if (m_nRefreshing)
        return;
    // With an empty name the current list row's node is used; otherwise the folder is searched by
    // name. Only a test setup is changed and saved.
    UpdateData(true);
    m_strName.TrimLeft();
    m_strName.TrimRight();
    CTreeNode* folder = pSelectedFolder();
    if (!folder)
        return;
    try
    {
        CTreeNode* node = m_strName.IsEmpty() ? pListNode(m_pSetupsList->currentRow())
                                              : folder->pGetSubNode(m_strName, 0, 0);
        if (auto* setup = dynamic_cast<CTestSetup*>(node))
            setup->bWrite(
                [&]
                {
                    setup->SetDescription(m_strDescription);
                    setup->Save(nullptr, true, false);
                });
    }
    catch (const std::exception& e) // reported; the dialog stays usable
    {
        ExceptionMessage(setup_texts::IDS_ERROR, &e, this);
    }
}

void CSelectSetup::Move(int step)
{
    const int row = m_pSetupsList->currentRow();
    CTreeNode* folder = pSelectedFolder();
    const int last = m_pSetupsList->count() - 1;
    // Moves outside the list are refused; for example, row 0 with step -1 returns.
    if (row < 0 || !folder || (step < 0 && row <= 0) || (step > 0 && row >= last))
        return;
    CTreeNode* node = pListNode(row);
    // The folder is reordered first, and the list follows only on success, so list order matches
    // folder order.
    if (!(step < 0 ? folder->bMoveSubNodeUp(node) : folder->bMoveSubNodeDown(node)))
        return;
    const Refreshing refreshing(*this);
    QListWidgetItem* item = m_pSetupsList->takeItem(row);
    m_pSetupsList->insertItem(row + step, item);
    // The opposite button comes on because the item can move back; Up goes off at row 0 and Down
    // at the last row. Moving row 1 of 3 down leaves Up on and Down off.
    m_pSetupsList->setCurrentRow(row + step);
    (step < 0 ? m_pDown : m_pUp)->setEnabled(true);
    if (row + step == 0)
        m_pUp->setEnabled(false);
    if (row + step == last)
        m_pDown->setEnabled(false);
}

void CSelectSetup::OnUp()
{
    Move(-1);
}

void CSelectSetup::OnDown()
{
    Move(+1);
}

void CSelectSetup::OnDeleteSetup()
{
    const int row = m_pSetupsList->currentRow();
    CTreeNode* folder = pSelectedFolder();
    if (row < 0 || !folder)
        return;
    CTreeNode* node = pListNode(row);
    // The node is removed from the folder and freed by removed when the function returns, after
    // its list item is gone.
    folder->RemoveSubNode(node);
    // Out of the folder, the node is the dialog's to free.
    const std::unique_ptr<CTreeNode> removed(node);
    // Cleared so that m_pSetup never points at the freed node.
    if (m_pSetup == node)
        m_pSetup = nullptr;
    {
        const Refreshing refreshing(*this);
        delete m_pSetupsList->takeItem(row);
    }
    DisableSetupButtons();
}

void CSelectSetup::OnDeleteFolder()
{
    const int row = m_pFolders->currentIndex();
    CTreeNode* folder = pSelectedFolder();
    if (!folder || !m_pSetups)
        return;
    // Asked for an empty folder too.
    if (ask(IDS_DELETE_FOLDER_QUESTION, LexLoadString(IDS_DELETE_FOLDER_QUESTION),
            LexLoadString(setup_texts::IDS_DELETE), MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK)
        return;
    m_pSetups->RemoveSubNode(folder);
    // Out of the setups folder, the folder (with its setups) is the dialog's
    // to free.
    const std::unique_ptr<CTreeNode> removed(folder);
    // A chosen setup inside the removed folder is freed with it, so the pointer is cleared.
    if (m_pSetup && m_pSetup->pGetParent() == folder)
        m_pSetup = nullptr;
    {
        const Refreshing refreshing(*this);
        m_pFolders->removeItem(row);
        const int count = m_pFolders->count();
        // Selects the same row or the new last one; deleting row 2 of 3 selects row 1, and an
        // empty combo gets -1.
        m_pFolders->setCurrentIndex(count == 0 ? -1 : std::min(row, count - 1));
    }
    DisplaySetups(pSelectedFolder());
    DisableSetupButtons();
}

void CSelectSetup::OnHelp()
{
    // Help goes to the main window as a command; without an application or main window nothing
    // happens.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}

void CSelectSetup::OnOK()
{
    UpdateData(true);
    // In New and Save an empty name keeps the dialog open; a name of only spaces passes here and
    // is trimmed to empty just below.
    if (m_eMode != MODE_MANAGE && m_strName.IsEmpty())
        return;
    m_strName.TrimLeft();
    m_strName.TrimRight();
    CTreeNode* listNode = pListNode(m_pSetupsList->currentRow());
    CTreeNode* folder = pSelectedFolder();
    if (m_eMode == MODE_NEW)
        m_pSetup = dynamic_cast<CTestSetup*>(listNode);
    else if (m_eMode == MODE_SAVE)
    {
        if (!folder)
            return;
        // A name trimmed to empty falls back to the selected list node.
        if (m_strName.IsEmpty())
        {
            if (!listNode)
                return;
            m_pSetup = dynamic_cast<CTestSetup*>(listNode);
        }
        else if (CTreeNode* existing = folder->pGetSubNode(m_strName, 0, 0))
        {
            // Replacing an existing name needs Yes; No is the default button. A node that is not a
            // test setup gives a null result.
            if (ask(IDS_REPLACE_QUESTION, sGetMessageText(IDS_REPLACE_QUESTION, m_strName.c_str()),
                    CString(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this) != IDYES)
                return;
            m_pSetup = dynamic_cast<CTestSetup*>(existing);
        }
        else
        {
            // The new setup passes to the folder through AddSubNode; the unique_ptr frees it if
            // that throws.
            auto setup = std::make_unique<CTestSetup>(false);
            setup->SetName(m_strName);
            setup->SetDescription(m_strDescription);
            folder->AddSubNode(setup.get());
            m_pSetup = setup.release();
        }
        // Each Save path takes the description from the edit.
        if (m_pSetup)
            m_pSetup->SetDescription(m_strDescription);
    }
    else
        m_pSetup = nullptr;
    // The folder name is returned only while a folder is current.
    if (m_pFolders->currentIndex() >= 0)
        m_strFolderName = FromQString(m_pFolders->currentText());
    done(IDOK);
}

void CSelectSetup::OnCancel()
{
    done(IDCANCEL);
}

bool CSelectSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Both objects count, since the line edit receives the typing.
    const bool bFolderCombo = watched == m_pFolders || watched == m_pFolders->lineEdit();
    if (event->type() == QEvent::KeyPress && bFolderCombo)
    {
        // Return in the folder combo leaves it as Tab does; it does not
        // press the dialog's default button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            OnFolderKillFocus();
            // Swallowed so that the default OK button does not fire.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut)
    {
        // Focus-out can arrive from both objects; a second call finds the new folder already
        // present and only selects it.
        if (watched == m_pFolders || watched == m_pFolders->lineEdit())
            OnFolderKillFocus();
        else if (watched == m_pDescription)
            OnDescriptionKillFocus();
    }
    // Events are passed on, so focus and key handling still reach the controls.
    return QDialog::eventFilter(watched, event);
}
