/*
 * Implements the receiver settings page. The constructor only records the sheet. Create builds the
 * shared panel and the uncalibrated warning once, then fills them inside RunReceiverHandler. After
 * that, the formatting, Auto and data-exchange calls are passed on to the panel. Before Create,
 * m_bCreated is false, so those calls do nothing or, for the Auto flags, work on the inherited
 * values directly. An edit losing focus hands control back to the sheet through OnValidateState.
 */
#include "vistal/ui/sweep/SweepPageSettings.h"

#include "lexicon/Lexicon.h"
#include "vistal/ui/common/ReceiverHandler.h"
#include "vistal/ui/sweep/ISweepData.h"
#include "vistal/ui/sweep/SweepConstants.h"
#include "vistal/ui/sweep/UncalWarning.h"
#include "widgery/ui/QtText.h"

#include <QLabel>
#include <QVBoxLayout>

CSweepPageSettings::CSweepPageSettings(ISweepData& sheet) : m_sheet(sheet)
{
    // The page carries its template id as objectName, as its widgets carry their control ids.
    setObjectName(QString::number(TEMPLATE));
}

CSweepPageSettings::~CSweepPageSettings()
{
    // Only MakeControls sets m_pPanel, so a page whose tab was never opened has no panel to stop.
    if (m_pPanel)
        m_pPanel->StopHandling();
}

void CSweepPageSettings::MakeControls()
{
    // The panel works on this page's inherited values (*this) and reports each edit losing focus
    // through the lambda.
    m_pPanel = new CReceiverSettingsPanel(this, *this, {true, IDC_SWEEP_TIME_UNIT},
                                          [this] { OnKillFocusEdit(); });
    m_pUncal = pCreateUncalWarning(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPanel);
    layout->addWidget(m_pUncal);
    layout->addStretch(1);
}

void CSweepPageSettings::Create()
{
    // A second call returns at once, so the controls are never made twice.
    if (m_bCreated)
        return;
    MakeControls();
    // This is set before the handler runs because UpdateData and the Format calls reach the panel
    // only once m_bCreated is true.
    m_bCreated = true;
    RunReceiverHandler(
        [this]
        {
            m_pPanel->SetFormText(m_sheet.eGetBandwidthUnit(), m_sheet.eGetAmpUnit());
            m_pUncal->setText(ToQString(LexLoadString(sweep_constants::IDS_UNCAL)));
            // Shown before the receiver is asked too: a receiver that fails
            // leaves the page showing its values, not empty boxes that the
            // next read would refuse.
            UpdateData(false);
            // The second UpdateData writes what the receiver inputs changed; the edits are enabled
            // only after both writes.
            m_sheet.LoadReceiverInputs();
            UpdateData(false);
            m_pPanel->EnableEdits();
        });
}

void CSweepPageSettings::OnSetActive()
{
    // Without a window these three do nothing, and the preamplifier box is left alone.
    FormatRefLevel();
    FormatSweepTime();
    FormatSegmentSize();
    if (m_bCreated)
        m_pPanel->ShowPreamp(m_sheet.bGetHasPreamp());
}

bool CSweepPageSettings::UpdateData(bool bSave)
{
    // Without a window it returns true, so a sheet saving every page is not stopped by an unopened
    // one.
    return !m_bCreated || m_pPanel->UpdateData(bSave);
}

void CSweepPageSettings::LoadInputs(const std::vector<CString>& names)
{
    if (m_pPanel)
        m_pPanel->LoadInputs(names);
}

CString CSweepPageSettings::sGetSelectedInput() const
{
    return m_pPanel ? m_pPanel->sGetSelectedInput() : CString();
}

void CSweepPageSettings::ShowMeasUnCal(bool bShow)
{
    if (m_pUncal)
        m_pUncal->setVisible(bShow);
}

void CSweepPageSettings::FormatRefLevel()
{
    if (m_bCreated)
        m_pPanel->FormatRefLevel();
}

void CSweepPageSettings::FormatSweepTime()
{
    if (m_bCreated)
        m_pPanel->FormatSweepTime();
}

void CSweepPageSettings::FormatSegmentSize()
{
    if (m_bCreated)
        m_pPanel->FormatSegmentSize();
}

void CSweepPageSettings::CheckStates()
{
    if (m_bCreated)
        m_pPanel->CheckStates();
    else if (bAllSixAuto())
    {
        m_bAutoAll = 1;
        m_sheet.OnValidateState();
    }
}

void CSweepPageSettings::SetCheckStates(int on)
{
    if (m_bCreated)
        m_pPanel->SetCheckStates(on);
    else
        SetSixAuto(on, true);
}

void CSweepPageSettings::OnAutoClicked(int nAutoId)
{
    // Without a panel the click is ignored.
    if (m_pPanel)
        m_pPanel->OnAutoClicked(nAutoId);
}

void CSweepPageSettings::OnAutoAll()
{
    if (m_pPanel)
        m_pPanel->OnAutoAll();
}

void CSweepPageSettings::OnKillFocusEdit()
{
    m_sheet.OnValidateState();
}
