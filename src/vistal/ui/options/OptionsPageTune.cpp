/*
 * Builds the tune and demodulation page and keeps its controls' enabled states, and the main
 * window, in step with the two checks. Each click handler reads the controls into the members with
 * UpdateData(true) and re-enables controls from those members. For the two checks it also sends
 * the new state to the main window through SendToMain. The span's limit and unit text depend on
 * the general page's frequency unit, read through the sheet, so that page's code must be current
 * whenever values are exchanged. Cancel sends the session's stored states to undo what the clicks
 * sent.
 */
#include "vistal/ui/options/OptionsPageTune.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/options/IOptionsData.h"
#include "vistal/ui/options/OptionsPageGeneral.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace
{
// The state goes as the last message argument, with 0 before it; with no application or no main
// window, nothing is sent.
void SendToMain(UINT message, int nState)
{
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(message, 0, nState);
}
} // namespace

COptionsPageTune::COptionsPageTune(IOptionsData& sheet) : CPropertyPage(TEMPLATE_ID), m_sheet(sheet)
{
    auto* tuneGroup = WithControlId(new QGroupBox(this), IDC_TUNE_GROUP);
    auto* tune = WithControlId(new QCheckBox(tuneGroup), IDC_TUNE);
    auto* fixed = WithControlId(new QRadioButton(tuneGroup), IDC_SPAN_FIXED);
    auto* uncertainty = WithControlId(new QRadioButton(tuneGroup), IDC_SPAN_UNCERTAINTY);
    auto* span = WithControlId(new CNumericEdit(tuneGroup), IDC_SPAN);
    auto* spanUnit = WithControlId(new QLabel(tuneGroup), IDC_SPAN_UNIT);
    auto* tuneLayout = new QGridLayout(tuneGroup);
    tuneLayout->addWidget(tune, 0, 0);
    tuneLayout->addWidget(fixed, 1, 0);
    tuneLayout->addWidget(span, 1, 1);
    tuneLayout->addWidget(spanUnit, 1, 2);
    tuneLayout->addWidget(uncertainty, 2, 0, 1, 3);

    auto* demodGroup = WithControlId(new QGroupBox(this), IDC_DEMOD_GROUP);
    auto* demod = WithControlId(new QCheckBox(demodGroup), IDC_DEMOD);
    auto* dwellLabel = WithControlId(new QLabel(demodGroup), IDC_DWELL_LABEL);
    auto* dwell = WithControlId(new CNumericEdit(demodGroup), IDC_DWELL);
    auto* dwellUnit = WithControlId(new QLabel(demodGroup), IDC_DWELL_UNIT);
    auto* demodLayout = new QGridLayout(demodGroup);
    demodLayout->addWidget(demod, 0, 0);
    demodLayout->addWidget(dwellLabel, 1, 0);
    demodLayout->addWidget(dwell, 1, 1);
    demodLayout->addWidget(dwellUnit, 1, 2);

    auto* layout = new QGridLayout(this);
    layout->addWidget(tuneGroup, 0, 0);
    layout->addWidget(demodGroup, 0, 1);

    // clicked comes only from the user, so loading values with UpdateData(false) sends nothing to
    // the main window.
    connect(tune, &QCheckBox::clicked, this, [this] { OnTuneClicked(); });
    connect(fixed, &QRadioButton::clicked, this, [this] { OnSpanClicked(); });
    connect(uncertainty, &QRadioButton::clicked, this, [this] { OnSpanClicked(); });
    connect(demod, &QCheckBox::clicked, this, [this] { OnDemodClicked(); });
}

COptionsPageTune::~COptionsPageTune() = default;

void COptionsPageTune::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Reading the controls and sending the state here brings the main window in line with the page
    // as soon as it opens.
    OnTuneClicked();
}

void COptionsPageTune::SetFormText()
{
    SetFormTexts(*this, {{IDC_TUNE_GROUP, 561},
                         {IDC_DEMOD_GROUP, 562},
                         {IDC_TUNE, 566},
                         {IDC_DEMOD, 566},
                         {IDC_SPAN_UNCERTAINTY, 564},
                         {IDC_DWELL_UNIT, 73}});
    // IDC_SPAN_FIXED is a radio button and IDC_DWELL_LABEL is a label, so each id is tried first
    // as a radio, then as a label. Both texts end in a colon.
    for (auto [nId, nText] : {std::pair{IDC_SPAN_FIXED, 563}, std::pair{IDC_DWELL_LABEL, 565}})
    {
        const QString text = ToQString(LexLoadString(nText)) + ':';
        if (auto* radio = findChild<QRadioButton*>(QString::number(nId)))
            radio->setText(text);
        else if (auto* label = findChild<QLabel*>(QString::number(nId)))
            label->setText(text);
    }
}

void COptionsPageTune::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_DEMOD, m_bDemod);
    DDX_Check(pDX, IDC_TUNE, m_bTune);
    DDX_Radio(pDX, {IDC_SPAN_FIXED, IDC_SPAN_UNCERTAINTY}, m_nSpanChoice);
    // A span a receiver can sweep in the options' frequency unit, a dwell
    // time a run can wait.
    namespace limits = receiver_state_limits;
    // The receiver's top frequency in Hz is converted into the general page's unit, so the span is
    // bounded in the unit it is shown in. OnFreqUnitChosen changes that code only after reading
    // this page, so the check uses the unit the typed span was entered in.
    const double maxSpan = UnitsConvertFreq(
        limits::MAX_FREQ_HZ, FREQ_HZ, static_cast<FREQUNITS>(m_sheet.GetGeneralPage().m_eFreqUnit));
    CNumericEdit::DDX(pDX, IDC_SPAN, m_dSpan, LexLoadString(563).c_str(), 0.0, maxSpan);
    CNumericEdit::DDX(pDX, IDC_DWELL, m_dDwellTime, LexLoadString(565).c_str(), 0.0,
                      limits::MAX_TIME_S);
    // The unit label is set from m_sFreqUnit in both directions; OnSetActive fills that string.
    if (auto* unit = findChild<QLabel*>(QString::number(IDC_SPAN_UNIT)))
        unit->setText(ToQString(m_sFreqUnit));
}

void COptionsPageTune::OnSetActive()
{
    // Until the sheet holds options, which DisplayObject or LoadObject supply, the page is left as
    // it was built.
    if (!m_sheet.pGetOptions())
        return;
    // The unit code itself serves as the text id of the unit's name.
    m_sFreqUnit = LexLoadString(static_cast<unsigned int>(m_sheet.GetGeneralPage().m_eFreqUnit));
    UpdateData(false);
    EnableControls();
}

void COptionsPageTune::Enable(int nId, bool bOn)
{
    if (auto* control = findChild<QWidget*>(QString::number(nId)))
        control->setEnabled(bOn);
}

void COptionsPageTune::EnableControls()
{
    // Example: with tune on, span choice 1 and demodulation on, the radios, the demodulation box
    // and check, and the dwell controls are enabled, but the span edit and its unit are not. A
    // span choice of -1 also leaves the span off. With tune off, everything but the tune check is
    // off, whatever the other members hold.
    const bool bTune = m_bTune != 0;
    for (int nId : {IDC_SPAN_FIXED, IDC_SPAN_UNCERTAINTY, IDC_DEMOD_GROUP, IDC_DEMOD})
        Enable(nId, bTune);
    // The group box turns its children off with it; the demodulation check
    // follows the tune state only.
    const bool bSpan = bTune && m_nSpanChoice == 0;
    Enable(IDC_SPAN, bSpan);
    Enable(IDC_SPAN_UNIT, bSpan);
    const bool bDwell = bTune && m_bDemod != 0;
    for (int nId : {IDC_DWELL_LABEL, IDC_DWELL, IDC_DWELL_UNIT})
        Enable(nId, bDwell);
}

void COptionsPageTune::OnTuneClicked()
{
    // The controls are read first so that EnableControls and the message see the state just
    // clicked.
    UpdateData(true);
    EnableControls();
    SendToMain(WM_TUNE_OPTION_CHANGED, m_bTune);
}

void COptionsPageTune::OnSpanClicked()
{
    UpdateData(true);
    EnableControls();
}

void COptionsPageTune::OnDemodClicked()
{
    UpdateData(true);
    EnableControls();
    SendToMain(WM_DEMOD_OPTION_CHANGED, m_bDemod);
}

void COptionsPageTune::OnCancel()
{
    // The main window's boxes went along with every click; they show the
    // test's stored states again.
    if (CSession* session = pGetSession())
    {
        // Without a session nothing is sent, and the main window keeps the last clicked states.
        const CTuneSettings& tune = session->GetTuneSettings();
        SendToMain(WM_TUNE_OPTION_CHANGED, tune.m_lTune != 0 ? 1 : 0);
        // The demodulation setting is reduced to 1 or 0 through bDemodOn, the same values the
        // check's clicks sent.
        SendToMain(WM_DEMOD_OPTION_CHANGED, IOptionsData::bDemodOn(tune.m_nDemod) ? 1 : 0);
    }
}
