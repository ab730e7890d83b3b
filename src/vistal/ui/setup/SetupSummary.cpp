/*
 * Keeps a modeless window whose read-only rich text shows the current test's setup summary, taken
 * from its interactive report process, beside a show-always check box. While the window is
 * showing, Update rebuilds the text at once; otherwise it only marks the text as out of date, and
 * the next show rebuilds it. The Close button, the window's close command, Enter and Escape all
 * read the check box back and hide the window instead of ending it.
 */
#include "vistal/ui/setup/SetupSummary.h"

#include "lexicon/Lexicon.h"
#include "lexicon/ui/LexiconUi.h"
#include "ordovan/Session.h"
#include "processes/quillet/ReportProcess.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "widgery/ui/EMCRichEditCtrl.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_CAPTION = 384;
constexpr unsigned int IDS_GROUP = 385;
constexpr unsigned int IDS_SHOW_ALWAYS = 386;
} // namespace

CSetupSummary::CSetupSummary(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    m_pClose = pMakeButton(IDC_CLOSE);
    m_pGroup = new QGroupBox(this);
    m_pGroup->setObjectName(QString::number(IDC_GROUP));
    m_pText = new CEMCRichEditCtrl(m_pGroup);
    m_pText->setObjectName(QString::number(IDC_TEXT));
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QTextEdit::NoWrap);
    m_pShowAlways = new QCheckBox(this);
    m_pShowAlways->setObjectName(QString::number(IDC_SHOW_ALWAYS));
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnButtonClose(); });

    auto* group = new QVBoxLayout(m_pGroup);
    group->addWidget(m_pText);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pShowAlways);
    bottom->addStretch(1);
    bottom->addWidget(m_pClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGroup, 1);
    layout->addLayout(bottom);
    ResizeToTemplate(223, 277);
}

CSetupSummary::~CSetupSummary() = default;

bool CSetupSummary::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    SetFormText();
    return true;
}

void CSetupSummary::SetFormText()
{
    setWindowTitle(LexLoadQString(IDS_CAPTION));
    m_pGroup->setTitle(LexLoadQString(IDS_GROUP));
    m_pClose->setText(LexLoadQString(setup_texts::IDS_CLOSE));
    m_pShowAlways->setText(LexLoadQString(IDS_SHOW_ALWAYS));
}

void CSetupSummary::DoDataExchange(CDataExchange* pDX)
{
    // Only the check box is exchanged; UpdateData copies between its state and m_nShowAlways in
    // either direction.
    DDX_Check(pDX, IDC_SHOW_ALWAYS, m_nShowAlways);
}

void CSetupSummary::Rebuild()
{
    CSession* test = pGetSession();
    // With no test, no interactive report, or a report that is not a CReportProcess, the text
    // stays as it was and m_bOutOfDate is unchanged.
    auto* report = test ? dynamic_cast<CReportProcess*>(test->pGetInteractiveReport()) : nullptr;
    if (!report)
        return;
    m_pText->SetTextRTF(report->sGetSetupSummary());
    // Each rebuild leaves the view at the start of the summary.
    m_pText->GoToBeginDoc();
    m_bOutOfDate = false;
}

void CSetupSummary::Update()
{
    if (m_bShowing)
        Rebuild();
    else
        m_bOutOfDate = true;
}

void CSetupSummary::DisplayWindow()
{
    // On the first display, when a placement has been stored, the window is handed to
    // ApplyWindowPlacement and show and raise are skipped.
    if (m_bFirstShown && m_pPosInfo)
    {
        m_bFirstShown = false;
        ApplyWindowPlacement(*this, *m_pPosInfo);
        return;
    }
    // The flag is cleared even when no placement has been set, so a placement stored after the
    // first display is never applied.
    m_bFirstShown = false;
    show();
    raise();
}

void CSetupSummary::SetPosInfo(std::unique_ptr<WINDOWPLACEMENT> placement)
{
    m_pPosInfo = std::move(placement);
}

void CSetupSummary::SetCheckShowAlways(bool bShowAlways)
{
    m_nShowAlways = bShowAlways ? 1 : 0;
    // Pushes the value into the check box at once.
    UpdateData(false);
}

bool CSetupSummary::bGetCheckShowAlways()
{
    // The box is read first, so the result is what the user sees rather than the last value set.
    UpdateData(true);
    return m_nShowAlways != 0;
}

void CSetupSummary::OnButtonClose()
{
    UpdateData(true);
    hide();
}

void CSetupSummary::OnClose()
{
    OnButtonClose();
}

// Enter and Escape hide the window too: the main window keeps it for the
// whole run, so the base's self-deletion of a modeless dialog must not run.
void CSetupSummary::OnOK()
{
    OnButtonClose();
}

void CSetupSummary::OnCancel()
{
    OnButtonClose();
}

void CSetupSummary::showEvent(QShowEvent* e)
{
    CBaseDialog::showEvent(e);
    m_bShowing = true;
    // Every show rebuilds the text, which also clears any pending out-of-date mark.
    Rebuild();
}

void CSetupSummary::hideEvent(QHideEvent* e)
{
    CBaseDialog::hideEvent(e);
    m_bShowing = false;
}
