/*
 * Builds and drives the For Each Signal page, which edits the interactive measure process reached
 * through IMeasureData. Display reads the process into the members and controls, DoDataExchange
 * moves values between members and controls, and bUpdate takes the controls and writes them back.
 * The frequency search box is read from receiver state 0 of the default band but written to all
 * three states.
 */
#include "vistal/ui/measure/MeasureEachSignal.h"

#include "ordovan/Band.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/ReceiverState.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/measure/IMeasureData.h"
#include "widgery/ui/DataExchange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The update rules in the order of the page's radio buttons.
constexpr CMeasureProcess::UPDATE_CRITERIA UPDATES[3] = {CMeasureProcess::UPDATE_ALWAYS,
                                                         CMeasureProcess::UPDATE_ONLY_IF_LARGER,
                                                         CMeasureProcess::UPDATE_PROMPT};
} // namespace

CMeasureEachSignal::CMeasureEachSignal(IMeasureData& sheet)
    : CPropertyPage(TEMPLATE), m_sheet(sheet)
{
    auto* before = WithControlId(new QGroupBox(this), IDC_BEFORE_GROUP);
    auto* beforeLayout = new QVBoxLayout(before);
    beforeLayout->addWidget(WithControlId(new QCheckBox(before), IDC_FREQ_SEARCH));
    beforeLayout->addWidget(WithControlId(new QCheckBox(before), IDC_TUNE_LISTEN));
    beforeLayout->addWidget(WithControlId(new QCheckBox(before), IDC_PROMPT));
    beforeLayout->addWidget(WithControlId(new QLabel(before), IDC_PROMPT_LABEL));
    auto* text = WithControlId(new QPlainTextEdit(before), IDC_PROMPT_TEXT);
    text->setMaximumHeight(80);
    beforeLayout->addWidget(text);

    auto* after = WithControlId(new QGroupBox(this), IDC_AFTER_GROUP);
    auto* afterLayout = new QVBoxLayout(after);
    // The radio order must match UPDATES, since m_nUpdate indexes both.
    for (int id : {IDC_ALWAYS, IDC_IF_LARGER, IDC_OK_OR_SKIP})
        afterLayout->addWidget(WithControlId(new QRadioButton(after), id));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(before);
    layout->addWidget(after);
    layout->addStretch(1);
}

CMeasureEachSignal::~CMeasureEachSignal() = default;

void CMeasureEachSignal::OnInitDialog()
{
    // The page shows the process as soon as its window is made.
    Display();
}

void CMeasureEachSignal::SetFormText()
{
    // The update rule values double as the lexicon ids of their radio buttons' texts.
    SetFormTexts(*this, {{IDC_BEFORE_GROUP, 1302},
                         {IDC_FREQ_SEARCH, 843},
                         {IDC_TUNE_LISTEN, 832},
                         {IDC_PROMPT, 833},
                         {IDC_PROMPT_LABEL, 894},
                         {IDC_AFTER_GROUP, 1303},
                         {IDC_ALWAYS, UPDATES[0]},
                         {IDC_IF_LARGER, UPDATES[1]},
                         {IDC_OK_OR_SKIP, UPDATES[2]}});
}

void CMeasureEachSignal::Display()
{
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    if (!process)
        return;
    // Only state 0 is read; bUpdate writes the same value to all three states.
    m_bFreqSearch = process->GetDefaultBand().GetReceiverState(0).bGetFreqSearch() ? 1 : 0;
    m_bTuneListen = process->bGetTuneListen() ? 1 : 0;
    m_bPromptBeforeMeasure = process->bGetPromptBeforeMeasure() ? 1 : 0;
    m_strPrompt = process->sGetPromptMessage();
    // A rule outside the table shows as index 0.
    switch (process->eGetUpdate())
    {
    case CMeasureProcess::UPDATE_ONLY_IF_LARGER:
        m_nUpdate = 1;
        break;
    case CMeasureProcess::UPDATE_PROMPT:
        m_nUpdate = 2;
        break;
    default:
        m_nUpdate = 0;
        break;
    }
    // Called without a window check because Display is reached only from OnInitDialog or from the
    // sheet after its bHasWindow check.
    UpdateData(false);
}

void CMeasureEachSignal::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_FREQ_SEARCH, m_bFreqSearch);
    DDX_Check(pDX, IDC_TUNE_LISTEN, m_bTuneListen);
    DDX_Check(pDX, IDC_PROMPT, m_bPromptBeforeMeasure);
    DDX_Text(pDX, IDC_PROMPT_TEXT, m_strPrompt);
    DDX_Radio(pDX, {IDC_ALWAYS, IDC_IF_LARGER, IDC_OK_OR_SKIP}, m_nUpdate);
}

bool CMeasureEachSignal::bUpdate()
{
    // A refused value leaves the process untouched.
    if (!UpdateData(true))
        return false;
    CMeasureProcess* process = m_sheet.pGetMeasureProcess();
    // Without a process the controls are still taken and the update counts as accepted.
    if (!process)
        return true;
    // An index of -1, with no radio checked, leaves the process's rule unchanged.
    if (m_nUpdate >= 0 && m_nUpdate < 3)
        process->SetUpdate(UPDATES[m_nUpdate]);
    process->SetTuneListen(m_bTuneListen != 0);
    process->SetPromptBeforeMeasure(m_bPromptBeforeMeasure != 0);
    process->SetPromptMessage(m_strPrompt);
    CBand& band = process->GetDefaultBand();
    for (unsigned int n = 0; n < 3; ++n)
    {
        // Each state is copied, changed and set back, so only its frequency search changes.
        CReceiverState state(band.GetReceiverState(n));
        state.SetFreqSearch(m_bFreqSearch != 0);
        band.SetReceiverState(n, state);
    }
    return true;
}
