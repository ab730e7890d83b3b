/*
 * Lays the range and settings pages of a hidden CSweepDlg2 core side by side on one modal form,
 * with Run, Done and Help below them. Load gets the test's interactive sweep, or gives the test a
 * new one. It then builds the core with single-page rules and activates its second page so that
 * both pages have their controls. Finally it moves the pages onto this form and hides the overlap
 * and trace-point controls. Run and Done both go through the core's bLeaving, with OnUpdateSweep
 * as the update. Run also resets the run-halted event and starts the test.
 */
#include "vistal/ui/sweep/SweepDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FieldLeave.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/run/TestInProgressDlg.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "vistal/ui/sweep/SweepPageSettings.h"
#include "widgery/ui/QtText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// The sweep dialog's controls this form has not.
constexpr int LEFT_OUT[] = {CSweepPageRange::IDC_OVERLAP_LABEL, CSweepPageRange::IDC_OVERLAP,
                            CReceiverSettingsPanel::IDC_POINTS_GROUP,
                            CReceiverSettingsPanel::IDC_AUTO_POINTS,
                            CReceiverSettingsPanel::IDC_POINTS};
} // namespace

CSweepDlg::CSweepDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    setWindowTitle(ToQString(LexLoadString(sweep_constants::IDS_CAPTION)));
}

// m_pCore is destroyed after this body and before the base class deletes its remaining children,
// so the reparented pages are deleted together with the core.
CSweepDlg::~CSweepDlg()
{
    // The pages go with their core, which they refer to.
    if (m_pCore)
        for (QWidget* page : {static_cast<QWidget*>(&m_pCore->GetRangePage()),
                              static_cast<QWidget*>(&m_pCore->GetSettingsPage())})
            page->setParent(m_pCore.get());
}

void CSweepDlg::Load(CSession* pSession)
{
    m_pSession = pSession;
    // The cast gives null both when the test has no interactive sweep and when it holds another
    // kind of process; in either case the test gets a new sweep process.
    auto* process =
        dynamic_cast<CCompositeSweepProcess*>(pSession->pGetInteractiveCompositeSweep());
    if (!process)
    {
        process = new CCompositeSweepProcess;
        pSession->SetInteractiveCompositeSweep(process);
    }
    // The empty caption makes the core take its own caption. This constructor already loads the
    // process and the test into the pages' fields.
    m_pCore = std::make_unique<CSweepDlg2>(pSession, *process, nullptr, "", 0);
    m_pCore->SetSinglePageRules(true);
    m_pCore->Create();
    // Activating page 1 runs OnTabChanged(1), which creates the settings page's controls, so both
    // pages exist before they are laid out here.
    m_pCore->SetActivePage(1);

    // Both pages on this one form, side by side.
    CSweepPageRange& range = m_pCore->GetRangePage();
    CSweepPageSettings& settings = m_pCore->GetSettingsPage();
    auto* pages = new QHBoxLayout;
    for (QWidget* page : {static_cast<QWidget*>(&range), static_cast<QWidget*>(&settings)})
    {
        // Reparenting moves the page out of the core's tab widget and hides it, so it must be
        // shown again.
        page->setParent(this);
        pages->addWidget(page, 1);
        page->show();
    }
    // Controls are found by their template id as objectName, in both pages.
    for (int id : LEFT_OUT)
        for (QWidget* control : findChildren<QWidget*>(QString::number(id)))
            control->hide();

    QPushButton* run = pMakeButton(IDC_RUN);
    run->setDefault(true);
    QPushButton* done = pMakeButton(IDC_DONE);
    QPushButton* help = pMakeButton(IDC_HELP);
    MarkChecksFields(*run);
    MarkChecksFields(*done);
    SetFormTexts(*this, {{IDC_RUN, 1497}, {IDC_DONE, 1443}, {IDC_HELP, 1442}});
    connect(run, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(done, &QPushButton::clicked, this, [this] { OnDone(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(run);
    buttons->addWidget(done);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);
    range.FocusOutputTrace();
}

int CSweepDlg::DisplayObject(CSession* pSession)
{
    Load(pSession);
    return DoModal();
}

bool CSweepDlg::OnUpdateSweep()
{
    CSweepPageRange& range = m_pCore->GetRangePage();
    if (!range.UpdateData(true))
        return false;
    // This check runs before the core's update, so the user gets a plain box and the focus goes
    // back to the output trace field.
    if (range.m_strOutputTrace.IsEmpty())
    {
        CMessageBoxRequest request;
        request.sText = sGetMessageText(sweep_constants::IDS_REQUIRED,
                                        LexLoadString(sweep_constants::IDS_OUTPUT_TRACE));
        request.nType = MB_OK;
        request.nId = sweep_constants::IDS_REQUIRED;
        request.pParent = this;
        user_messages::Get().nMessageBox(request);
        range.FocusOutputTrace();
        return false;
    }
    // The core writes the band, the receiver state and the process, and makes the sweep the
    // interactive process; only after that is the active path changed.
    if (!m_pCore->OnUpdateSweep())
        return false;
    auto* process = m_pCore->pGetProcess();
    m_pSession->SetActivePath(process->GetDefaultBand().sGetPath(), true);
    return true;
}

void CSweepDlg::OnRun()
{
    RunReceiverHandler(
        [this]
        {
            // With bRun set, a receiver that failed during the update keeps the form open even
            // when the update itself succeeded.
            if (!m_pCore->bLeaving(this, true, [this] { return OnUpdateSweep(); }))
                return;
            CTestInProgressDlg::ResetRunEvent(*m_pSession);
            m_pSession->Start();
            EndDialog(IDOK);
        });
}

void CSweepDlg::OnDone()
{
    RunReceiverHandler(
        [this]
        {
            // Done passes bRun false, so a failed receiver does not stop the form from closing
            // once the update succeeds.
            if (m_pCore->bLeaving(this, false, [this] { return OnUpdateSweep(); }))
                EndDialog(IDCANCEL);
        });
}
