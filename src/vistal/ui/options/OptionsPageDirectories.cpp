/*
 * Builds the options page for the two paths and moves them between the page's members and its
 * controls. Each path has an edit the user cannot type in and a Browse button. The button's
 * handler reads the edits, opens a file or folder chooser at the current path, and writes the
 * choice back into the member and the edit. DoDataExchange does every copy between members and
 * edits, driven by UpdateData. An event filter on the resource edit checks it whenever it loses
 * the focus. Choosing a different resource database clears the session's tree-node undo entries at
 * the moment of the choice, not at OK.
 */
#include "vistal/ui/options/OptionsPageDirectories.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/UndoManager.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/DirDialog.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/SelectDlg.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr unsigned int IDS_BROWSE = 1486;
constexpr unsigned int IDS_SELECT_DATABASE = 576;
constexpr unsigned int IDS_RESOURCE_LIBRARIES = 577;
constexpr unsigned int IDS_SELECT_TEST_FOLDER = 578;
} // namespace

// Each pass adds a label spanning both columns, then a disabled edit and its Browse button on the
// row below. Every control is later found by findChild with its id in decimal, so the ids here
// must match those lookups.
COptionsPageDirectories::COptionsPageDirectories() : CPropertyPage(TEMPLATE_ID)
{
    auto* layout = new QGridLayout(this);
    int nRow = 0;
    for (auto [nEdit, nLabel, nBrowse] :
         {std::tuple{IDC_RESOURCE_FILE, 1204, IDC_BROWSE_RESOURCE_FILE},
          std::tuple{IDC_TEST_FILES, 1205, IDC_BROWSE_TEST_FILES}})
    {
        auto* edit = WithControlId(new QLineEdit(this), nEdit);
        edit->setEnabled(false);
        auto* browse = WithControlId(new QPushButton(this), nBrowse);
        layout->addWidget(WithControlId(new QLabel(this), nLabel), nRow, 0, 1, 2);
        layout->addWidget(edit, nRow + 1, 0);
        layout->addWidget(browse, nRow + 1, 1);
        nRow += 2;
    }
    // After the loop nRow is 4; stretching that empty row keeps the four filled rows at the top.
    layout->setRowStretch(nRow, 1);
    // Only the resource edit is watched, so the test folder edit is never checked for being empty.
    findChild<QLineEdit*>(QString::number(IDC_RESOURCE_FILE))->installEventFilter(this);
    connect(findChild<QPushButton*>(QString::number(IDC_BROWSE_RESOURCE_FILE)),
            &QPushButton::clicked, this, [this] { OnBrowseResourceFile(); });
    connect(findChild<QPushButton*>(QString::number(IDC_BROWSE_TEST_FILES)), &QPushButton::clicked,
            this, [this] { OnBrowseTestFiles(); });
}

COptionsPageDirectories::~COptionsPageDirectories() = default;

void COptionsPageDirectories::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
}

void COptionsPageDirectories::SetFormText()
{
    // Labels 1204 and 1205 take texts 567 and 568, each followed by a colon.
    for (auto [nId, nText] : {std::pair{1204, 567}, std::pair{1205, 568}})
        findChild<QLabel*>(QString::number(nId))->setText(ToQString(LexLoadString(nText)) + ':');
    SetFormTexts(*this,
                 {{IDC_BROWSE_RESOURCE_FILE, IDS_BROWSE}, {IDC_BROWSE_TEST_FILES, IDS_BROWSE}});
}

void COptionsPageDirectories::DoDataExchange(CDataExchange* pDX)
{
    for (auto [nId, value] :
         {std::pair{IDC_RESOURCE_FILE, &m_sResourceFile}, std::pair{IDC_TEST_FILES, &m_sTestFiles}})
    {
        // m_bSaveAndValidate picks the direction: true copies each edit's text into its member,
        // false puts the member into the edit.
        QLineEdit* edit = pDX->PrepareEditCtrl(nId);
        if (pDX->m_bSaveAndValidate)
            *value = FromQString(edit->text());
        else
            edit->setText(ToQString(*value));
    }
}

bool COptionsPageDirectories::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusOut &&
        pWatched == findChild<QLineEdit*>(QString::number(IDC_RESOURCE_FILE)))
        OnKillFocusResourceFile();
    // The event is always handed on to the base, so the emptiness check runs beside the normal
    // focus handling and never swallows the event.
    return CPropertyPage::eventFilter(pWatched, pEvent);
}

void COptionsPageDirectories::OnBrowseResourceFile()
{
    // Another library, and the undo entries forgotten with it, would change
    // what an active run of the test reads.
    if (const CSession* session = pGetSession();
        session && session->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    // Reads the edits first so the chooser opens at the path now shown.
    UpdateData(true);
    // The filter uses the description|pattern|| form and lists only .rdb files.
    const CString filter = LexLoadString(IDS_RESOURCE_LIBRARIES) + " (*.rdb)|*.rdb||";
    CSelectDlg dialog(false, "rdb", m_sResourceFile, CFileDialog::OFN_HIDEREADONLY, filter, this);
    dialog.setWindowTitle(ToQString(LexLoadString(IDS_SELECT_DATABASE)));
    // A cancelled dialog leaves the path, the edit and the undo entries as they were.
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // Only a different path clears the entries; picking the current library again keeps them.
    if (path != m_sResourceFile)
    {
        // The tree-node undo entries belong to the library being left.
        if (CSession* session = pGetSession())
            if (CUndoManager* undo = session->pGetUndoMgr())
                undo->ClearTreeNodesUndo();
    }
    m_sResourceFile = path;
    UpdateData(false);
}

void COptionsPageDirectories::OnBrowseTestFiles()
{
    // Same order as the resource Browse: read, choose, write back. A cancelled folder browser
    // changes nothing.
    UpdateData(true);
    CDirDialog dialog;
    dialog.m_strTitle = LexLoadString(IDS_SELECT_TEST_FOLDER);
    dialog.m_strSelDir = m_sTestFiles;
    if (!dialog.bBrowse())
        return;
    m_sTestFiles = dialog.m_strPath;
    UpdateData(false);
}

void COptionsPageDirectories::OnKillFocusResourceFile()
{
    auto* edit = findChild<QLineEdit*>(QString::number(IDC_RESOURCE_FILE));
    // trimmed() makes a text of only blanks, such as three spaces, count as empty; any other text
    // passes.
    if (!edit->text().trimmed().isEmpty())
        return;
    ErrorMessage(IDS_ENTER_NAME, this);
    edit->setFocus();
}
