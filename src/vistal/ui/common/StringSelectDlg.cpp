/*
 * Runs a modal check list over vectors the caller owns. Display keeps pointers to them only while
 * DoModal runs. OnInitDialog builds one checkable row per string, with the matching object pointer
 * stored as item data. At OK, CollectResult clears the vectors and refills them from the rows.
 * Object pointers travel through the list as integers in Qt::UserRole, written by objectData and
 * read back by objectOf.
 */
#include "vistal/ui/common/StringSelectDlg.h"

#include "lexicon/Lexicon.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "widgery/ui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace
{
// Message number handed to ExceptionMessage when collecting the result throws.
constexpr unsigned int IDS_ERROR = 4825;

// The pointer is stored as a plain integer, so QVariant needs no registered CObject* type. A row
// given no data reads back through objectOf as 0, that is a null object.
QVariant objectData(CObject* object)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(object));
}

CObject* objectOf(const QListWidgetItem* item)
{
    return reinterpret_cast<CObject*>(item->data(Qt::UserRole).value<quintptr>());
}
} // namespace

// The controls are named by their ids, and OnInitDialog finds OK and Cancel again through
// findChild on those names.
CStringSelectDlg::CStringSelectDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    m_pPrompt = new QLabel(this);
    m_pPrompt->setObjectName(QString::number(IDC_PROMPT));
    m_pPrompt->setWordWrap(true);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    QPushButton* ok = pMakeButton(IDOK);
    ok->setDefault(true);
    QPushButton* cancel = pMakeButton(IDCANCEL);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkList(); });

    // OK left of Cancel at the right edge: hiding Cancel puts OK in its place.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrompt);
    // Stretch factor 1 gives the list all the height the prompt and buttons leave.
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    ResizeToTemplate(256, 234);
}

// The pointers are reset after DoModal, so a later slot call cannot reach vectors the caller may
// already have destroyed.
int CStringSelectDlg::Display(std::vector<CString>* pItems, const CString& caption,
                              std::vector<bool>* pChecks, std::vector<CObject*>* pObjects,
                              const CString& prompt, bool showCancel, bool checkAll)
{
    m_pItems = pItems;
    m_strCaption = caption;
    m_pChecks = pChecks;
    m_pObjects = pObjects;
    m_strPrompt = prompt;
    m_bShowCancel = showCancel;
    m_bCheckAll = checkAll;
    const int result = DoModal();
    m_pItems = nullptr;
    m_pChecks = nullptr;
    m_pObjects = nullptr;
    return result;
}

bool CStringSelectDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    auto* ok = findChild<QPushButton*>(QString::number(IDOK));
    auto* cancel = findChild<QPushButton*>(QString::number(IDCANCEL));
    ok->setText(ToQString(LexLoadString(button_texts::IDS_OK)));
    cancel->setText(ToQString(LexLoadString(button_texts::IDS_CANCEL)));
    setWindowTitle(ToQString(m_strCaption));
    m_pPrompt->setText(ToQString(m_strPrompt));
    m_pPrompt->setVisible(!m_strPrompt.IsEmpty());
    cancel->setVisible(m_bShowCancel);

    // Cleared first, so a second Display on the same dialog does not add its rows under the old
    // ones.
    m_pList->clear();
    if (m_pItems)
        for (size_t i = 0; i < m_pItems->size(); ++i)
        {
            auto* item = new QListWidgetItem(ToQString((*m_pItems)[i]), m_pList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The objects and checks vectors may be shorter than the items. With 3 items, 2 checks
            // and checkAll false, the third row starts unticked and has no object data.
            if (m_pObjects && i < m_pObjects->size())
                item->setData(Qt::UserRole, objectData((*m_pObjects)[i]));
            // checkAll overrides the checks vector: every row starts ticked whatever it holds.
            const bool checked =
                m_bCheckAll || (m_pChecks && i < m_pChecks->size() && (*m_pChecks)[i]);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    return true;
}

void CStringSelectDlg::OnDblClkList()
{
    if (QListWidgetItem* item = m_pList->currentItem())
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The list is rebuilt in row order. For rows A, B, C with only B ticked and no checks vector,
// items become {B} and objects {object of B}. With a checks vector, all three come back with
// {false, true, false}.
void CStringSelectDlg::CollectResult()
{
    // Without an items vector nothing is written, and the other vectors keep their contents.
    if (!m_pItems)
        return;
    // The vectors are emptied before the loop, so a throw part way leaves only the rows pushed so
    // far.
    m_pItems->clear();
    if (m_pObjects)
        m_pObjects->clear();
    if (m_pChecks)
        m_pChecks->clear();
    for (int row = 0; row < m_pList->count(); ++row)
    {
        const QListWidgetItem* item = m_pList->item(row);
        const bool checked = item->checkState() == Qt::Checked;
        if (!checked && !m_pChecks)
            continue;
        m_pItems->push_back(FromQString(item->text()));
        if (m_pObjects)
            m_pObjects->push_back(objectOf(item));
        if (m_pChecks)
            m_pChecks->push_back(checked);
    }
}

void CStringSelectDlg::OnOK()
{
    try
    {
        CollectResult();
    }
    catch (const std::exception& e)
    {
        // The user is told; the dialog ends with what was collected.
        ExceptionMessage(IDS_ERROR, &e, this);
    }
    EndDialog(IDOK);
}
