/*
 * Lets the user insert signals into the open test in two kinds of series, in the application's
 * frequency unit. A narrowband series holds the harmonics of a fundamental, each with its own
 * uncertainty; a broadband series is a grid running from start to stop by step. The constructor
 * builds the controls and layout, and OnInitDialog sets their texts and the unit. OnButtonInsert
 * then reads the fields through DoDataExchange and checks every chosen series. Only then does it
 * convert each frequency to hertz and hand each series to the test in one insertion.
 */
#include "vistal/ui/signallist/InsertSignalsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "units/UnitsChecked.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned int IDS_CAPTION = 800;
constexpr unsigned int IDS_NO_BOX = 809;
constexpr unsigned int IDS_START_ABOVE_STOP = 810;
constexpr unsigned int IDS_USER_CREATED = 811;
constexpr unsigned int IDS_ZERO_STEP = 812;
constexpr unsigned int IDS_NEGATIVE_UNCERTAINTY = 813;
constexpr unsigned int IDS_NEGATIVE = 815;
constexpr unsigned int IDS_NEGATIVE_STEP = 1318;
constexpr unsigned int IDS_FREQUENCY = 1528;
constexpr unsigned int IDS_NOT_A_NUMBER = 4819;

// Labels and their texts; the unit labels follow the fundamental,
// uncertainty, start, stop and step rows.
constexpr int IDC_FUNDAMENTAL_LABEL = 1159;
constexpr int IDC_HARMONICS_LABEL = 1160;
constexpr int IDC_UNCERTAINTY_LABEL = 1167;
constexpr int IDC_START_LABEL = 1168;
constexpr int IDC_STOP_LABEL = 1169;
constexpr int IDC_STEP_LABEL = 1170;
constexpr int UNIT_LABELS[] = {1164, 1387, 1171, 1172, 1173};

// What the broadband count adds before rounding down, so that a stop that
// lies on the grid is counted although the quotient falls just short of it.
constexpr double GRID_EPSILON = 1e-9;

// The new signal of the given frequencies (hertz), with the comment and trace
// name of a signal made by hand.
std::unique_ptr<CSignal> MakeSignal(double dFreqHz, double dUncertaintyHz)
{
    auto signal = std::make_unique<CSignal>();
    // The comment and the trace name both get this one text.
    const CString userCreated = LexLoadString(IDS_USER_CREATED);
    signal->SetFreq(dFreqHz);
    // A signal keeps its uncertainty as a float, which is why bHighestHarmonicKept checks that the
    // largest one fits.
    signal->SetFreqUncertainty(static_cast<float>(dUncertaintyHz));
    signal->SetComment(userCreated);
    signal->SetTraceName(userCreated);
    return signal;
}

// Hands the signals to the test in one insertion; the list owns them then.
bool InsertAll(std::vector<std::unique_ptr<CSignal>>& made)
{
    CSession* test = pGetSession();
    // Without an open test nothing is inserted, and the signals are deleted when the caller's
    // vector goes.
    if (!test)
        return false;
    // An empty series, such as zero harmonics, succeeds without calling Insert.
    if (made.empty())
        return true;
    std::vector<CSignal*> signals;
    signals.reserve(made.size());
    for (auto& signal : made)
        signals.push_back(signal.get());
    test->Insert(signals);
    // Ownership is given up only after Insert has returned.
    for (auto& signal : made)
        signal.release();
    return true;
}
} // namespace

CInsertSignalsDlg::CInsertSignalsDlg(QWidget* pParent) : CBaseDialog(TEMPLATE, pParent)
{
    auto edit = [this](int id)
    {
        // Each control carries its id; SetFreqUnitItems finds a unit label by that id as its
        // object name.
        auto* box = WithControlId(new CNumericEdit(this), id);
        box->setMinimumWidth(100);
        return box;
    };
    auto label = [this](int id) { return WithControlId(new QLabel(this), id); };
    m_pNarrowband = WithControlId(new QCheckBox(this), IDC_NARROWBAND);
    m_pFundamental = edit(IDC_FUNDAMENTAL);
    m_pHarmonics = edit(IDC_HARMONICS);
    m_pUncertainty = edit(IDC_UNCERTAINTY);
    m_pBroadband = WithControlId(new QCheckBox(this), IDC_BROADBAND);
    m_pStart = edit(IDC_START);
    m_pStop = edit(IDC_STOP);
    m_pStep = edit(IDC_STEP);

    auto* grid = new QGridLayout;
    int row = 0;
    // Column 0 stays empty as an indent under the check boxes, which span all four columns; a unit
    // id of 0 leaves column 3 of that row empty.
    auto addRow = [&](int labelId, QWidget* field, int unitId)
    {
        grid->addWidget(label(labelId), row, 1);
        grid->addWidget(field, row, 2);
        if (unitId)
            grid->addWidget(label(unitId), row, 3);
        ++row;
    };
    grid->addWidget(m_pNarrowband, row++, 0, 1, 4);
    addRow(IDC_FUNDAMENTAL_LABEL, m_pFundamental, UNIT_LABELS[0]);
    addRow(IDC_HARMONICS_LABEL, m_pHarmonics, 0);
    addRow(IDC_UNCERTAINTY_LABEL, m_pUncertainty, UNIT_LABELS[1]);
    grid->addWidget(m_pBroadband, row++, 0, 1, 4);
    addRow(IDC_START_LABEL, m_pStart, UNIT_LABELS[2]);
    addRow(IDC_STOP_LABEL, m_pStop, UNIT_LABELS[3]);
    addRow(IDC_STEP_LABEL, m_pStep, UNIT_LABELS[4]);
    grid->setColumnMinimumWidth(0, 12);
    grid->setColumnStretch(2, 1);
    // Stretching the row after the last one keeps the rows packed at the top.
    grid->setRowStretch(row, 1);

    QPushButton* insert = pMakeButton(IDC_INSERT);
    insert->setDefault(true);
    QPushButton* cancel = pMakeButton(IDC_CANCEL);
    QPushButton* help = pMakeButton(IDC_HELP);
    connect(insert, &QPushButton::clicked, this, [this] { OnButtonInsert(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnButtonCancel(); });
    connect(help, &QPushButton::clicked, this, [this] { Onhelp(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    ResizeToTemplate(199, 177);
}

bool CInsertSignalsDlg::OnInitDialog()
{
    // The texts are set before the base initialisation, which runs the first data exchange.
    SetFormText();
    return CBaseDialog::OnInitDialog();
}

void CInsertSignalsDlg::SetFormText()
{
    setWindowTitle(ToQString(LexLoadString(IDS_CAPTION)));
    SetFormTexts(*this, {{IDC_NARROWBAND, 801},
                         {IDC_FUNDAMENTAL_LABEL, 802},
                         {IDC_HARMONICS_LABEL, 803},
                         {IDC_UNCERTAINTY_LABEL, 804},
                         {IDC_BROADBAND, 805},
                         {IDC_START_LABEL, 1530},
                         {IDC_STOP_LABEL, 1531},
                         {IDC_STEP_LABEL, 806},
                         {IDC_INSERT, 807},
                         {IDC_CANCEL, 1441},
                         {IDC_HELP, 1442}});
    SetFreqUnitItems();
}

void CInsertSignalsDlg::SetFreqUnitItems()
{
    // The unit read here is used by DoDataExchange, bHighestHarmonicKept and ToHz, so every typed
    // value is read in the unit its label shows.
    m_eFreqUnit = eGetAppFreqUnit();
    // The unit's value serves as the id of its display text.
    const QString unit = ToQString(LexLoadString(static_cast<unsigned int>(m_eFreqUnit)));
    for (int id : UNIT_LABELS)
        if (auto* label = findChild<QLabel*>(QString::number(id)))
            label->setText(unit);
}

void CInsertSignalsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_NARROWBAND, m_bNarrowband);
    DDX_Check(pDX, IDC_BROADBAND, m_bBroadband);
    // Frequencies typed in the dialog's unit must stay finite in Hz.
    const auto unit = static_cast<FREQUNITS>(m_eFreqUnit);
    CNumericEdit::DDXFreq(pDX, IDC_FUNDAMENTAL, m_dFundamental, "Fundamental", unit);
    CNumericEdit::DDX(pDX, IDC_HARMONICS, m_nHarmonics, "Number of Harmonics");
    CNumericEdit::DDXFreq(pDX, IDC_UNCERTAINTY, m_dUncertainty, "Uncertainty of Fundamental", unit);
    CNumericEdit::DDXFreq(pDX, IDC_START, m_dStart, "Start Frequency", unit);
    CNumericEdit::DDXFreq(pDX, IDC_STOP, m_dStop, "Stop Frequency", unit);
    CNumericEdit::DDXFreq(pDX, IDC_STEP, m_dStep, "Step Size", unit);
}

void CInsertSignalsDlg::OnButtonInsert()
{
    // UpdateData fails when a field does not hold a valid value; the dialog then stays open.
    if (!UpdateData(true))
        return;
    if (!m_bNarrowband && !m_bBroadband)
    {
        Refuse(IDS_NO_BOX, MB_ICONEXCLAMATION);
        return;
    }
    // Every series set is checked before any is inserted.
    if (m_bNarrowband && !bErrorCheckingForNarrowBand())
        return;
    if (m_bBroadband && !bErrorCheckingForBroadBand())
        return;
    if (m_bNarrowband)
        bPutSignalToListForNarrowBand();
    if (m_bBroadband)
        bPutSignalToListForBroadBand();
    // The dialog closes only after a successful check, whatever the insertions returned.
    OnClose();
}

void CInsertSignalsDlg::OnButtonCancel()
{
    // Cancel ends the dialog without reading the fields.
    EndDialog(IDCANCEL);
}

void CInsertSignalsDlg::Onhelp()
{
    // Help goes to the main window as its help-contents command; without an application or main
    // window nothing happens.
    if (IApplication* app = pGetApp())
        if (CMessageTarget* main = app->pGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
}

bool CInsertSignalsDlg::bErrorCheckingForNarrowBand()
{
    // The first rule broken shows its one message and stops the checks.
    if (m_dUncertainty < 0)
        Refuse(IDS_NEGATIVE_UNCERTAINTY, MB_ICONSTOP);
    else if (m_dFundamental < 0)
        Refuse(IDS_NEGATIVE, MB_ICONSTOP, LexLoadString(IDS_FREQUENCY));
    else if (m_nHarmonics > MAX_SIGNALS)
        Refuse(IDS_TOO_MANY_SIGNALS, MB_ICONSTOP);
    else if (!bHighestHarmonicKept())
        Refuse(IDS_NOT_A_NUMBER, MB_ICONSTOP, "Fundamental");
    else
        return true;
    return false;
}

bool CInsertSignalsDlg::bHighestHarmonicKept() const
{
    // Each harmonic is a whole multiple of the fundamental and of its
    // uncertainty: the highest must still be a finite frequency, and its
    // uncertainty one a signal keeps as a float.
    const auto unit = static_cast<FREQUNITS>(m_eFreqUnit);
    // For example, a fundamental of 50, an uncertainty of 0.5 and 3 harmonics check 150 as a
    // finite frequency and 1.5 as a float, both in hertz.
    const double n = m_nHarmonics;
    return UnitsConvertFreqChecked(n * m_dFundamental, unit, FREQ_HZ) &&
           UnitsConvertFreqToFloat(n * m_dUncertainty, unit, FREQ_HZ);
}

bool CInsertSignalsDlg::bErrorCheckingForBroadBand()
{
    // A zero step passes only when start equals stop, which gives a single signal.
    if (m_dStop < 0 || m_dStart < 0)
        Refuse(IDS_NEGATIVE, MB_ICONSTOP, LexLoadString(IDS_FREQUENCY));
    else if (m_dStop < m_dStart)
        Refuse(IDS_START_ABOVE_STOP, MB_ICONSTOP);
    else if (m_dStep == 0 && m_dStop != m_dStart)
        Refuse(IDS_ZERO_STEP, MB_ICONSTOP);
    else if (m_dStep < 0)
        Refuse(IDS_NEGATIVE_STEP, MB_ICONSTOP);
    else if (!nBroadbandCount(m_dStart, m_dStop, m_dStep))
        Refuse(IDS_TOO_MANY_SIGNALS, MB_ICONSTOP);
    else
        return true;
    return false;
}

std::optional<std::size_t> CInsertSignalsDlg::nBroadbandCount(double dStart, double dStop,
                                                              double dStep)
{
    // Equal ends return early, so a zero step is never divided by.
    if (dStop == dStart)
        return 1;
    // For example, start 10, stop 20 and step 2.5 give floor(4) + 1 = 5 signals. Start 0, stop 0.3
    // and step 0.1 give a quotient of 2.9999999999999996, which the epsilon lifts to 3, so the
    // stop is counted. With step 3 from 10 to 20, the floor of 3.33 gives 4 signals and the last
    // one is 19.
    const double steps = std::floor((dStop - dStart) / dStep + GRID_EPSILON);
    // Compared as a double first: a huge or non-finite quotient has no
    // integer to convert to.
    if (!(steps >= 0 && steps < static_cast<double>(MAX_SIGNALS)))
        return std::nullopt;
    return static_cast<std::size_t>(steps) + 1;
}

bool CInsertSignalsDlg::bPutSignalToListForNarrowBand()
{
    std::vector<std::unique_ptr<CSignal>> made;
    made.reserve(m_nHarmonics);
    // n starts at 1, so the fundamental itself is the first signal.
    for (unsigned int n = 1; n <= m_nHarmonics; ++n)
        made.push_back(MakeSignal(ToHz(n * m_dFundamental), ToHz(n * m_dUncertainty)));
    return InsertAll(made);
}

bool CInsertSignalsDlg::bPutSignalToListForBroadBand()
{
    // The count is worked out again the same way as in the check, so it yields the grid that was
    // accepted.
    const std::optional<std::size_t> count = nBroadbandCount(m_dStart, m_dStop, m_dStep);
    if (!count)
        return false;
    std::vector<std::unique_ptr<CSignal>> made;
    made.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i)
        made.push_back(MakeSignal(ToHz(m_dStart + static_cast<double>(i) * m_dStep), 0));
    return InsertAll(made);
}

void CInsertSignalsDlg::Refuse(unsigned int nId, unsigned int nIcon, const char* p1)
{
    CMessageBoxRequest request;
    // The message text is built from its id together with p1.
    request.sText = sGetMessageText(nId, p1);
    request.sCaption = LexLoadString(IDS_CAPTION);
    // The message always has only an OK button, together with the icon the caller chose.
    request.nType = MB_OK | nIcon;
    request.nId = nId;
    request.pParent = this;
    user_messages::Get().nMessageBox(request);
}

double CInsertSignalsDlg::ToHz(double value) const
{
    // The conversion starts from the unit read in SetFreqUnitItems.
    return UnitsConvertFreq(value, static_cast<FREQUNITS>(m_eFreqUnit), FREQ_HZ);
}
