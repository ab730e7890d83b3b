/*
 * Lays the header form out as a two-column grid of labels and edits. It copies a test's header
 * into member strings and from them into the controls. On update it reads the controls back into
 * the members and then into the test. Each label carries its string-table id in a textId property,
 * so SetFormText can reload every label without a list of its own. The update writes into m_pNode,
 * which DisplayObject sets, so a test is changed only after it has been displayed.
 */
#include "vistal/ui/setup/SessionHeaderView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "platform/DateForm.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace
{
constexpr unsigned int IDS_SHOW_HEADER = 905;
constexpr int OK_BUTTON_ID = 1;
constexpr int DIALOG_MARGIN = 5;

// Registers the view class with the view factory during static initialisation, so the factory can
// build the view by class through the parent-only constructor.
const view_factory::Binding sessionHeaderViewBinding(VIEW_CLASS(CSessionHeaderView),
                                                     [](QWidget* parent)
                                                     { return new CSessionHeaderView(parent); });

// The date and time in the program's date form; empty for an invalid date.
CString LocaleText(const COleDateTime& when)
{
    return date_form::sDateTime(when);
}
} // namespace

CSessionHeaderView::CSessionHeaderView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    auto* layout = new QGridLayout(this);
    setLayout(layout);
    // Rows 0 to 3 hold the editable texts. The two numbers after each edit id are the label's
    // control id and its string id, and the last number is the grid row.
    m_pCustomer = pAddEdit(IDC_CUSTOMER, 1259, 901, 0);
    m_pProject = pAddEdit(IDC_PROJECT, 1260, 897, 1);
    m_pOperator = pAddEdit(IDC_OPERATOR, 1261, 898, 2);
    m_pEUT = pAddEdit(IDC_EUT, 1262, 899, 3);
    // The description's label is added by hand because its edit is a multi-line QPlainTextEdit,
    // which pAddEdit does not make. AlignTop keeps the label level with the text's first line.
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(1265));
    label->setProperty("textId", 900);
    layout->addWidget(label, 4, 0, Qt::AlignTop);
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setObjectName(QString::number(IDC_DESCRIPTION));
    layout->addWidget(m_pDescription, 4, 1);
    m_pCreated = pAddEdit(IDC_CREATED, 1263, 902, 5);
    m_pModified = pAddEdit(IDC_MODIFIED, 1264, 903, 6);
    // Created and modified are filled by DisplayObject, but bUpdateObject never reads them back.
    m_pCreated->setEnabled(false);
    m_pModified->setEnabled(false);
    // Never shown, but its state goes both ways.
    m_pShowHeader = new QCheckBox(this);
    m_pShowHeader->setObjectName(QString::number(IDC_SHOW_HEADER));
    m_pShowHeader->setVisible(false);
    layout->addWidget(m_pShowHeader, 7, 1);
    // Row 4, the description, takes all the spare height.
    layout->setRowStretch(4, 1);
    SetFormText();
}

CSessionHeaderView* CSessionHeaderView::pCreateInDialog(QWidget* pDialog)
{
    auto* view = new CSessionHeaderView(pDialog);
    // Without an OK button the view reaches the dialog's bottom. For example, an OK button whose
    // top is at 200 gives a view 195 high, and max keeps the height from going negative when the
    // button sits within 5 pixels of the top.
    int nBottom = pDialog->height();
    if (auto* ok = pDialog->findChild<QPushButton*>(QString::number(OK_BUTTON_ID)))
        nBottom = ok->geometry().top() - DIALOG_MARGIN;
    view->setGeometry(0, 0, pDialog->width(), std::max(0, nBottom));
    view->setVisible(true);
    view->SetFormText();
    return view;
}

QLineEdit* CSessionHeaderView::pAddEdit(unsigned int nId, unsigned int nLabelId,
                                        unsigned int nTextId, int nRow)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(nLabelId));
    label->setProperty("textId", nTextId);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(nId));
    // The cast relies on the constructor having installed a QGridLayout before the first call.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(label, nRow, 0);
    grid->addWidget(edit, nRow, 1);
    return edit;
}

const CRuntimeClass* CSessionHeaderView::GetRuntimeClass() const
{
    return VIEW_CLASS(CSessionHeaderView);
}

void CSessionHeaderView::SetFormText()
{
    // Only labels that have a textId get a text; any other QLabel child keeps its own.
    for (QLabel* label : findChildren<QLabel*>())
        if (const QVariant id = label->property("textId"); id.isValid())
            label->setText(ToQString(LexLoadString(id.toUInt())));
    m_pShowHeader->setText(ToQString(LexLoadString(IDS_SHOW_HEADER)));
}

void CSessionHeaderView::DisplayObject(CTreeNode* pNode)
{
    m_pNode = pNode;
    // For a null or non-session node, every text falls back to empty and the flag to 0. m_pNode
    // still keeps that node, so a later update sends the summary message but writes nothing into
    // it.
    const auto* session = dynamic_cast<CSession*>(pNode);
    m_sProject = session ? session->sGetProjectNumber() : CString();
    m_sOperator = session ? session->sGetOperatorName() : CString();
    m_sCustomer = session ? session->sGetCustomerName() : CString();
    m_sEUT = session ? session->sGetEUTDescription() : CString();
    m_sDescription = session ? session->sGetNotes() : CString();
    m_sCreated = session ? LocaleText(session->GetCreatedDateTime()) : CString();
    m_sModified = session ? LocaleText(session->GetModifiedDateTime()) : CString();
    m_nShowHeader = session && session->bGetShowHeader() ? 1 : 0;
    ShowMembers();
}

void CSessionHeaderView::ShowMembers()
{
    m_pCustomer->setText(ToQString(m_sCustomer));
    m_pProject->setText(ToQString(m_sProject));
    m_pOperator->setText(ToQString(m_sOperator));
    m_pEUT->setText(ToQString(m_sEUT));
    m_pDescription->setPlainText(ToQString(m_sDescription));
    m_pCreated->setText(ToQString(m_sCreated));
    m_pModified->setText(ToQString(m_sModified));
    m_pShowHeader->setChecked(m_nShowHeader != 0);
}

bool CSessionHeaderView::bUpdateObject()
{
    // While one update is running, a nested call returns false before any control is read.
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    // The controls are read into the members first, so the members match the screen even when the
    // node is not a session.
    m_sCustomer = FromQString(m_pCustomer->text());
    m_sProject = FromQString(m_pProject->text());
    m_sOperator = FromQString(m_pOperator->text());
    m_sEUT = FromQString(m_pEUT->text());
    m_sDescription = FromQString(m_pDescription->toPlainText());
    m_nShowHeader = m_pShowHeader->isChecked() ? 1 : 0;
    if (auto* session = dynamic_cast<CSession*>(m_pNode))
    {
        session->SetOperatorName(m_sOperator);
        session->SetProjectNumber(m_sProject);
        session->SetEUTDescription(m_sEUT);
        session->SetCustomerName(m_sCustomer);
        session->SetNotes(m_sDescription);
        session->SetShowHeader(m_nShowHeader != 0);
    }
    SendSummaryUpdate();
    return true;
}

void CSessionHeaderView::SendSummaryUpdate()
{
    // If there is no application or no main window, the message is simply not sent.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_SETUP_SUMMARY_UPDATE, 0, 0);
}
