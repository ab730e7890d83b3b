/*
 * Edits the graph's start and stop, reference level, amplitude scale, frequency scale, notes and
 * shown composite traces. ShowSettings converts the stored values into the application's present
 * units, fills the widgets, runs UpdateData(false) and remembers the texts of the three number
 * fields. DoDataExchange then skips reading any of those fields whose text is unchanged, so the
 * rounding of the shown text never alters a stored value. bStoreSettings writes everything back in
 * the application's units and marks the process dirty, and OnApply then starts the process and
 * saves the sheet's placement.
 */
#include "vistal/ui/settings/GraphPageSettings.h"

#include "lexicon/Lexicon.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/GraphSettings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/Units.h"
#include "vistal/ui/settings/IGraphSettingsData.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <limits>

namespace
{
constexpr unsigned int IDS_WINDOW = 417;
constexpr unsigned int IDS_START = 1530;
constexpr unsigned int IDS_STOP = 1531;
constexpr unsigned int IDS_REF_LEVEL = 1537;
constexpr unsigned int IDS_DB_PER_DIV = 1541;
constexpr unsigned int IDS_AMP_DIVS = 1540;
constexpr unsigned int IDS_FREQ_SCALE = 1471;
constexpr unsigned int IDS_NOTES = 418;
constexpr unsigned int IDS_SHOW_TRACES = 426;
// Lexicon's predefined list of the frequency scales.
constexpr int LIST_FREQ_SCALES = 0;
// The fields whose numbers the page may show rounded.
constexpr int NUMBER_FIELDS[] = {CGraphPageSettings::IDC_START, CGraphPageSettings::IDC_STOP,
                                 CGraphPageSettings::IDC_REF_LEVEL};

// Label ids and their texts.
constexpr std::pair<int, unsigned int> LABELS[] = {
    {1006, IDS_START},    {1008, IDS_STOP},       {1010, IDS_REF_LEVEL}, {1014, IDS_DB_PER_DIV},
    {1022, IDS_AMP_DIVS}, {1024, IDS_FREQ_SCALE}, {1027, IDS_NOTES},     {1043, IDS_SHOW_TRACES}};

// The notes keep Windows line ends; the edit shows plain ones.
QString notesShown(const CString& notes)
{
    // For example, "a\r\nb" shows as "a\nb". A lone "\r" is left as it is.
    return ToQString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

CString notesStored(const QString& text)
{
    QString notes = text;
    // Every "\n" becomes "\r\n", so "a\nb" is stored as "a\r\nb", which is what notesShown undoes.
    return FromQString(notes.replace(u'\n', QStringLiteral("\r\n")));
}
} // namespace

CGraphPageSettings::CGraphPageSettings(IGraphSettingsData& sheet)
    : CPropertyPage(TEMPLATE_ID), m_nFreqUnit(eGetAppFreqUnit()), m_nAmpUnit(eGetAppAmpUnit()),
      m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    auto label = [this](int nId)
    {
        auto* text = new QLabel(this);
        text->setObjectName(QString::number(nId));
        return text;
    };
    auto edit = [this](int nId)
    {
        auto* box = new CNumericEdit(this);
        box->setObjectName(QString::number(nId));
        connect(box, &QLineEdit::textEdited, this, [this] { SetModified(); });
        return box;
    };
    // Each row is a label id, an edit id and a unit label id, where 0 means the row has no unit
    // label.
    const std::tuple<int, int, int> rows[] = {{1006, IDC_START, IDC_START_UNIT},
                                              {1008, IDC_STOP, IDC_STOP_UNIT},
                                              {1010, IDC_REF_LEVEL, IDC_AMP_UNIT},
                                              {1014, IDC_DB_PER_DIV, 0},
                                              {1022, IDC_AMP_DIVS, 0}};
    int row = 0;
    for (const auto& [nLabel, nEdit, nUnit] : rows)
    {
        layout->addWidget(label(nLabel), row, 0);
        layout->addWidget(edit(nEdit), row, 1);
        if (nUnit)
            layout->addWidget(label(nUnit), row, 2);
        ++row;
    }
    m_pScale = new QComboBox(this);
    m_pScale->setObjectName(QString::number(IDC_FREQ_SCALE));
    layout->addWidget(label(1024), row, 0);
    layout->addWidget(m_pScale, row++, 1);
    layout->addWidget(label(1027), row++, 0, 1, 3);
    m_pNotes = new QPlainTextEdit(this);
    m_pNotes->setObjectName(QString::number(IDC_NOTES));
    m_pNotes->setMaximumHeight(60);
    layout->addWidget(m_pNotes, row++, 0, 1, 3);
    layout->addWidget(label(1043), 0, 3);
    m_pTraces = new QListWidget(this);
    m_pTraces->setObjectName(QString::number(IDC_TRACES));
    // After the rows, row is 8: five edit rows, the scale, the notes label and the notes. The list
    // therefore spans rows 1 to 7 in column 3, under its label in row 0.
    layout->addWidget(m_pTraces, 1, 3, row - 1, 1);
    layout->setColumnStretch(3, 1);

    connect(m_pScale, &QComboBox::activated, this, [this] { SetModified(); });
    connect(m_pNotes, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    connect(m_pTraces, &QListWidget::itemChanged, this, [this] { SetModified(); });
}

CGraphPageSettings::~CGraphPageSettings() = default;

void CGraphPageSettings::OnCreate()
{
    // The sheet takes its stored placement now and moves there when it is
    // initialised; it draws nothing until then.
    m_sheet.ReadPlacement();
}

void CGraphPageSettings::OnInitDialog()
{
    if (m_sheet.pGetGSP())
        ShowSettings();
}

void CGraphPageSettings::SetFormText()
{
    SetTexts();
}

void CGraphPageSettings::SetTexts()
{
    setWindowTitle(ToQString(LexLoadString(IDS_WINDOW)));
    for (const auto& [nId, nText] : LABELS)
        findChild<QLabel*>(QString::number(nId))->setText(ToQString(LexLoadString(nText)));
    // Clearing lets a change of language refill the combo without duplicates. Each item keeps its
    // lexicon value as data, and that value is what bStoreSettings stores.
    m_pScale->clear();
    for (const LEXLISTITEM& item : LexGetPredefinedList(LIST_FREQ_SCALES))
        m_pScale->addItem(ToQString(item.sText), item.nValue);
}

void CGraphPageSettings::ShowSettings()
{
    CGraphSettingsProcess* pProcess = m_sheet.pGetGSP();
    if (!pProcess)
        return;
    const CGraphSettings& settings = pProcess->GetGraphSettings();
    // The units are read again on each show, so a change of the application's units since
    // construction is picked up.
    m_nFreqUnit = eGetAppFreqUnit();
    m_nAmpUnit = eGetAppAmpUnit();
    const QString freqUnit = ToQString(LexLoadString(static_cast<unsigned int>(m_nFreqUnit)));
    findChild<QLabel*>(QString::number(IDC_START_UNIT))->setText(freqUnit);
    findChild<QLabel*>(QString::number(IDC_STOP_UNIT))->setText(freqUnit);
    findChild<QLabel*>(QString::number(IDC_AMP_UNIT))
        ->setText(ToQString(LexLoadString(static_cast<unsigned int>(m_nAmpUnit))));

    // Signals are blocked so that loading the items and their check states does not mark the page
    // modified.
    m_pTraces->blockSignals(true);
    m_sheet.LoadCompositeTraceNames(*m_pTraces, true, true);
    m_pTraces->blockSignals(false);
    if (m_pTraces->count() > 0)
        m_pTraces->setCurrentRow(0);

    const auto fromFreq = static_cast<FREQUNITS>(settings.m_nFreqUnit);
    const auto toFreq = static_cast<FREQUNITS>(m_nFreqUnit);
    m_dStartFreq = UnitsConvertFreq(settings.m_dStartFreq, fromFreq, toFreq);
    m_dStopFreq = UnitsConvertFreq(settings.m_dStopFreq, fromFreq, toFreq);
    // The reference level is converted from the stored amplitude unit into the present one, as the
    // frequencies are just above.
    m_dRefLevel = GraphSettingsRefLevelIn(settings.m_dRefLevel, settings.m_nAmpUnit, m_nAmpUnit);
    m_nDBPerDiv = settings.m_nDBPerDiv;
    m_nAmpDivs = settings.m_nAmpDivs;
    // Blocked here so that setting the text does not fire textChanged and mark the page modified.
    m_pNotes->blockSignals(true);
    m_pNotes->setPlainText(notesShown(settings.m_strNotes));
    m_pNotes->blockSignals(false);
    // The stored scale value is used as a string number, and its text is matched against the
    // combo's texts. No match gives index -1, which leaves no item chosen.
    m_pScale->setCurrentIndex(m_pScale->findText(
        ToQString(LexLoadString(static_cast<unsigned int>(settings.m_nFreqScale)))));
    UpdateData(false);
    // This must come after UpdateData(false), so that the remembered texts are the formatted ones
    // the fields now show.
    RememberShown();
}

void CGraphPageSettings::RememberShown()
{
    m_shown.clear();
    for (int nIDC : NUMBER_FIELDS)
        m_shown[nIDC] = findChild<QLineEdit*>(QString::number(nIDC))->text();
}

bool CGraphPageSettings::bLeftAsShown(int nIDC) const
{
    const auto shown = m_shown.find(nIDC);
    // A field that was never remembered counts as changed and is read.
    return shown != m_shown.end() &&
           findChild<QLineEdit*>(QString::number(nIDC))->text() == shown->second;
}

void CGraphPageSettings::DoDataExchange(CDataExchange* pDX)
{
    // The values are stored in the application's units: each must stay a
    // finite number there and in the units the graph converts them to. A
    // number field still showing the text it was shown with is not read: it
    // keeps the number shown, which its text may round (five significant
    // digits), and is not checked again, so that a number an older build
    // stored goes back as it was.
    const auto typed = [pDX, this](int nIDC)
    { return !pDX->m_bSaveAndValidate || !bLeftAsShown(nIDC); };
    // On load, m_bSaveAndValidate is false and typed is true for every field, so all three fields
    // are written.
    const auto freqUnit = static_cast<FREQUNITS>(m_nFreqUnit);
    if (typed(IDC_START))
        CNumericEdit::DDXFreq(pDX, IDC_START, m_dStartFreq, LexLoadString(IDS_START).c_str(),
                              freqUnit);
    if (typed(IDC_STOP))
        CNumericEdit::DDXFreq(pDX, IDC_STOP, m_dStopFreq, LexLoadString(IDS_STOP).c_str(),
                              freqUnit);
    if (typed(IDC_REF_LEVEL))
        CNumericEdit::DDXLevel(pDX, IDC_REF_LEVEL, m_dRefLevel,
                               LexLoadString(IDS_REF_LEVEL).c_str(),
                               static_cast<AMPUNITS>(m_nAmpUnit));
    // A graph without a positive step or any division has no amplitude
    // scale; the divisions are stored in 16 bits.
    CNumericEdit::DDXPositive(pDX, IDC_DB_PER_DIV, m_nDBPerDiv,
                              LexLoadString(IDS_DB_PER_DIV).c_str());
    // Allows 1 to 65535 divisions.
    CNumericEdit::DDX(pDX, IDC_AMP_DIVS, m_nAmpDivs, LexLoadString(IDS_AMP_DIVS).c_str(), 1u,
                      std::numeric_limits<unsigned short>::max());
}

bool CGraphPageSettings::bStoreSettings()
{
    CGraphSettingsProcess* pProcess = m_sheet.pGetGSP();
    if (!pProcess)
        return true;
    if (!UpdateData(true))
        return false;
    // The numbers stored are the ones the texts stand for now.
    RememberShown();
    CGraphSettings& settings = pProcess->GetGraphSettings();
    settings.m_dStartFreq = m_dStartFreq;
    settings.m_dStopFreq = m_dStopFreq;
    settings.m_dRefLevel = m_dRefLevel;
    settings.m_nDBPerDiv = m_nDBPerDiv;
    // The exchange has already held the count to 1 to 65535, so it fits the 16-bit field.
    settings.m_nAmpDivs = static_cast<unsigned short>(m_nAmpDivs);
    settings.m_strNotes = notesStored(m_pNotes->toPlainText());
    // The values above are in these units, so they are stored without conversion.
    settings.m_nFreqUnit = m_nFreqUnit;
    settings.m_nAmpUnit = m_nAmpUnit;
    // With no scale chosen, the stored scale is kept.
    if (m_pScale->currentIndex() >= 0)
        settings.m_nFreqScale = m_pScale->currentData().toInt();
    // Rebuilt from the checked items only, in list order.
    settings.m_CompositeTraces.clear();
    for (int n = 0; n < m_pTraces->count(); ++n)
        if (m_pTraces->item(n)->checkState() == Qt::Checked)
            settings.m_CompositeTraces.push_back(FromQString(m_pTraces->item(n)->text()));
    pProcess->SetDirty(true, false);
    return true;
}

bool CGraphPageSettings::OnApply()
{
    // If the sheet's update fails, the process is not started and the placement is not written.
    if (!m_sheet.bUpdateObject())
        return false;
    if (CGraphSettingsProcess* pProcess = m_sheet.pGetGSP())
        pProcess->Start();
    m_sheet.WritePlacement();
    return true;
}

void CGraphPageSettings::OnCancel()
{
    // Cancel writes the placement too, so the sheet's position is kept whichever way it closes.
    m_sheet.WritePlacement();
}
