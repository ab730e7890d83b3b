/*
 * Property view of one band. It registers itself with the view factory, builds its own controls on
 * a form widget with the detector sheet below, and moves values between the band and the controls
 * through member variables. DisplayObject copies the band into the members and shows them through
 * UpdateData(false). bUpdateObject reads them back and writes the band, leaving alone any
 * frequency bound whose text was not edited. m_bFilling keeps the path combo's change handler
 * quiet while the code itself refills the list or exchanges data, so that only the user's choice
 * of path refits the shown range.
 */
#include "vistal/ui/measure/MeasureBandView.h"

#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Session.h"
#include "support/ReceiverStateLimits.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/NumericEdit.h"
#include "units/NoValueMarks.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/measure/MeasureDetectorPropsSheet.h"
#include "vistal/ui/measure/MeasureTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace
{
// A namespace-scope object, so its constructor registers the factory function during static
// initialisation, before any view is asked for.
const view_factory::Binding measureBandViewBinding(VIEW_CLASS(CMeasureBandView), [](QWidget* parent)
                                                   { return new CMeasureBandView(parent); });

// Used both as the label texts and as the field names in the numeric edits' refusal messages.
constexpr unsigned int IDS_START = 1530;
constexpr unsigned int IDS_STOP = 1531;
} // namespace

CMeasureBandView::CMeasureBandView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    m_pForm = new QWidget(this);
    m_pForm->setObjectName(QStringLiteral("form"));
    // All of the view's own controls are children of this form. findChild and ::UpdateData on the
    // form therefore reach them and never the sheet's controls that carry the same ids.
    QWidget* form = m_pForm;
    auto label = [form](int id) { return WithControlId(new QLabel(form), id); };

    auto* grid = new QGridLayout;
    grid->addWidget(label(IDC_START_LABEL), 0, 0);
    grid->addWidget(WithControlId(new CNumericEdit(form), IDC_START), 0, 1);
    grid->addWidget(label(IDC_START_UNIT), 0, 2);
    grid->addWidget(label(IDC_STOP_LABEL), 1, 0);
    grid->addWidget(WithControlId(new CNumericEdit(form), IDC_STOP), 1, 1);
    grid->addWidget(label(IDC_STOP_UNIT), 1, 2);
    grid->addWidget(label(IDC_PATH_LABEL), 2, 0);
    m_pPath = WithControlId(new QComboBox(form), IDC_PATH);
    // The path combo spans columns 1 and 2, under the edits and their unit labels.
    grid->addWidget(m_pPath, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* detectors = WithControlId(new QGroupBox(form), IDC_DETECTORS_GROUP);
    auto* detectorLayout = new QVBoxLayout(detectors);
    for (int id : {IDC_PEAK, IDC_QUASI_PEAK, IDC_AVERAGE})
        detectorLayout->addWidget(WithControlId(new QCheckBox(detectors), id));
    auto* sweepTime = WithControlId(new QGroupBox(form), IDC_SWEEP_TIME_GROUP);
    auto* sweepLayout = new QHBoxLayout(sweepTime);
    sweepLayout->addWidget(WithControlId(new CNumericEdit(sweepTime), IDC_SWEEP_TIME));
    sweepLayout->addWidget(WithControlId(new QLabel(sweepTime), IDC_SWEEP_TIME_UNIT));
    auto* right = new QVBoxLayout;
    right->addWidget(WithControlId(new QCheckBox(form), IDC_PREAMP));
    right->addWidget(sweepTime);
    auto* row = new QHBoxLayout;
    row->addWidget(detectors);
    row->addLayout(right);

    // Marks where the detector sheet goes; never shown.
    WithControlId(new QGroupBox(form), IDC_PLACEHOLDER)->hide();

    auto* formLayout = new QVBoxLayout(form);
    // Zero margins line the form's controls up with the sheet below it.
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(label(IDC_TITLE));
    formLayout->addLayout(grid);
    formLayout->addLayout(row);

    // Unlike in the interactive dialog, the sheet is made once, here, so DisplayObject can always
    // use it.
    m_pSheet = new CMeasureDetectorPropsSheet(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pForm);
    layout->addWidget(m_pSheet);
    // The stretch keeps the form and the sheet at the top of the view.
    layout->addStretch(1);

    // currentIndexChanged also fires on clear, addItem and setCurrentIndex. The flag keeps those
    // changes made by the code from refitting the range.
    connect(m_pPath, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_bFilling)
                    OnSelSignalPath();
            });
    // The texts are set at construction, before any band is shown; the unit labels are filled
    // later by DisplayObject.
    SetFormText();
}

CMeasureBandView::~CMeasureBandView() = default;

const CRuntimeClass* CMeasureBandView::GetRuntimeClass() const
{
    return VIEW_CLASS(CMeasureBandView);
}

// Null when the node is not a band. DisplayObject then shows nothing new, and bUpdateObject
// returns true without writing.
CBand* CMeasureBandView::pGetBand() const
{
    return dynamic_cast<CBand*>(m_pNode);
}

void CMeasureBandView::SetFormText()
{
    SetFormTexts(*m_pForm, {{IDC_TITLE, 377},
                            {IDC_DETECTORS_GROUP, 462},
                            {IDC_PEAK, 838},
                            {IDC_QUASI_PEAK, 839},
                            {IDC_AVERAGE, 840},
                            {IDC_PREAMP, 837},
                            {IDC_SWEEP_TIME_GROUP, 855},
                            {IDC_SWEEP_TIME_UNIT, 73}});
    // The start, stop and path labels get a colon after their lexicon text.
    const std::pair<int, unsigned int> labels[] = {{IDC_START_LABEL, IDS_START},
                                                   {IDC_STOP_LABEL, IDS_STOP},
                                                   {IDC_PATH_LABEL, measure_texts::IDS_PATH}};
    for (const auto& [id, text] : labels)
        m_pForm->findChild<QLabel*>(QString::number(id))
            ->setText(ToQString(LexLoadString(text)) + QStringLiteral(":"));
}

bool CMeasureBandView::UpdateData(bool bSave)
{
    m_bFilling = true;
    // The free ::UpdateData runs the exchange over the form. The flag is set around it and reset
    // whatever the result, because ok is kept before the reset.
    const bool ok = ::UpdateData(
        m_pForm, bSave,
        [this](CDataExchange* pDX)
        {
            namespace limits = receiver_state_limits;
            // The upper limit is converted into the display unit, so that it is compared with the
            // values as typed.
            const double maxFreq = UnitsConvertFreq(limits::MAX_FREQ_HZ, FREQ_HZ, m_eUnit);
            // Start and stop share one form. The stop unit label's text serves both, as
            // DisplayObject gives both unit labels the same text.
            const CNumericEdit::Form freq{CNumericEdit::FIVE_DIGITS,
                                          sLabelText(*m_pForm, IDC_STOP_UNIT)};
            CNumericEdit::DDX(pDX, IDC_START, m_dStart, LexLoadString(IDS_START).c_str(), 0.0,
                              maxFreq, freq);
            CNumericEdit::DDX(pDX, IDC_STOP, m_dStop, LexLoadString(IDS_STOP).c_str(), 0.0, maxFreq,
                              freq);
            DDX_Check(pDX, IDC_PEAK, m_bPeak);
            DDX_Check(pDX, IDC_QUASI_PEAK, m_bQuasiPeak);
            DDX_Check(pDX, IDC_AVERAGE, m_bAverage);
            DDX_Check(pDX, IDC_PREAMP, m_bPreamp);
            CNumericEdit::DDX(
                pDX, IDC_SWEEP_TIME, m_dAutoRangeSweepTime,
                LexLoadString(measure_texts::IDS_SWEEP_TIME).c_str(), 0.0, limits::MAX_TIME_S,
                {CNumericEdit::FIVE_DIGITS, sLabelText(*m_pForm, IDC_SWEEP_TIME_UNIT)});
        });
    m_bFilling = false;
    return ok;
}

void CMeasureBandView::LoadSignalPaths(const CString& selected)
{
    m_bFilling = true;
    m_pPath->clear();
    std::vector<CString> names;
    // Without a test, the list stays empty.
    if (m_pSession)
        m_pSession->GetPathNames(names);
    for (const CString& name : names)
        m_pPath->addItem(ToQString(name));
    // A selected path not in the list leaves the index at -1 (no selection), unlike the dialog,
    // which falls back to the first path. bUpdateObject then leaves the band's path as it is.
    m_pPath->setCurrentIndex(m_pPath->findText(ToQString(selected), Qt::MatchExactly));
    m_bFilling = false;
}

void CMeasureBandView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    CBand* band = pGetBand();
    // A node that is not a band is still recorded, but the controls keep what they showed before.
    if (!band)
        return;
    // The unit is read on every display, so a change of the application unit shows the next time a
    // band is displayed. The unit's value doubles as the lexicon id of its label text.
    m_eUnit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    const QString unit = ToQString(LexLoadString(static_cast<unsigned int>(m_eUnit)));
    for (int id : {IDC_START_UNIT, IDC_STOP_UNIT})
        m_pForm->findChild<QLabel*>(QString::number(id))->setText(unit);
    LoadSignalPaths(band->sGetPath());
    // An unset bound (NOFREQ) leaves the member as it was: 0 after construction, or the previous
    // band's value.
    if (band->dGetStartFreq() != NOFREQ)
        m_dStart = UnitsConvertFreq(band->dGetStartFreq(), FREQ_HZ, m_eUnit);
    if (band->dGetStopFreq() != NOFREQ)
        m_dStop = UnitsConvertFreq(band->dGetStopFreq(), FREQ_HZ, m_eUnit);
    m_bPreamp = band->bGetUsePreamp() ? 1 : 0;
    m_bPeak = band->bGetReceiverStateEnabled(0) ? 1 : 0;
    m_bQuasiPeak = band->bGetReceiverStateEnabled(1) ? 1 : 0;
    m_bAverage = band->bGetReceiverStateEnabled(2) ? 1 : 0;
    if (band->fGetAutoRangeSweepTime() != static_cast<float>(NOTIME))
        m_dAutoRangeSweepTime = band->fGetAutoRangeSweepTime();
    m_pSheet->Display(*band);
    UpdateData(false);
    // The texts are taken after UpdateData(false) has formatted them, so bUpdateObject compares
    // against exactly what the edits showed.
    m_shownRange = ShownRange();
}

std::pair<QString, QString> CMeasureBandView::ShownRange() const
{
    auto text = [this](int id)
    { return m_pForm->findChild<QLineEdit*>(QString::number(id))->text(); };
    return {text(IDC_START), text(IDC_STOP)};
}

bool CMeasureBandView::bUpdateObject()
{
    CBand* band = pGetBand();
    if (!band)
        return true;
    // The texts are taken before the exchange, to compare with those shown at display time.
    const auto [start, stop] = ShownRange();
    if (!UpdateData(true))
        return false;
    // The range is shown rounded; a bound left as shown keeps the band's
    // own value.
    if (start != m_shownRange.first)
        band->SetStartFreq(UnitsConvertFreq(m_dStart, m_eUnit, FREQ_HZ));
    if (stop != m_shownRange.second)
        band->SetStopFreq(UnitsConvertFreq(m_dStop, m_eUnit, FREQ_HZ));
    // As in LoadSignalPaths, an index of -1 leaves the band's path as it is.
    if (m_pPath->currentIndex() >= 0)
    {
        const CString path = FromQString(m_pPath->currentText());
        if (!path.IsEmpty())
            band->SetPath(path);
    }
    band->SetUsePreamp(m_bPreamp != 0);
    band->SetReceiverStateEnabled(0, m_bPeak != 0);
    band->SetReceiverStateEnabled(1, m_bQuasiPeak != 0);
    band->SetReceiverStateEnabled(2, m_bAverage != 0);
    // The dwell time is cleared to the unset mark on every update, as in the interactive dialog.
    band->SetAutoRangeDwellTime(static_cast<float>(NOTIME));
    band->SetAutoRangeSweepTime(static_cast<float>(m_dAutoRangeSweepTime));
    // A page's refused value is reported there; the band is written with
    // that page's previous values.
    m_pSheet->bRead();
    m_pSheet->Write(*band);
    return true;
}

void CMeasureBandView::OnSelSignalPath()
{
    // With no test, or with no path selected, the shown range is left as it is.
    if (!m_pSession || m_pPath->currentIndex() < 0)
        return;
    CSignalPath* path = m_pSession->pGetPath(FromQString(m_pPath->currentText()));
    if (!path)
        return;
    // Pulls in what the user has typed, so the fit starts from the edits' current values.
    UpdateData(true);
    // Both stay NOFREQ if the path reports no range, and each unknown side is then left unfitted.
    double bottom = NOFREQ, top = NOFREQ;
    path->GetCoveredFreqRange(bottom, top, m_pSession->pGetResources());
    // Converted to Hz so they can be compared with the path's range.
    const double start = UnitsConvertFreq(m_dStart, m_eUnit, FREQ_HZ);
    const double stop = UnitsConvertFreq(m_dStop, m_eUnit, FREQ_HZ);
    // Stop becomes the top when it is unset, not above start, or above the top. For example, a
    // path covering 9 kHz to 1 GHz and a shown range of 30 to 2000 MHz gives a stop of 1000 MHz;
    // the start of 30 MHz is kept, since it is not below 9 kHz.
    if (top != NOFREQ && (stop == NOFREQ || stop <= start || stop > top))
        m_dStop = UnitsConvertFreq(top, FREQ_HZ, m_eUnit);
    // Start is only raised to the bottom; a start above the top is not lowered.
    if (bottom != NOFREQ && (start == NOFREQ || start < bottom))
        m_dStart = UnitsConvertFreq(bottom, FREQ_HZ, m_eUnit);
    // Shown only; the band changes only when bUpdateObject runs.
    UpdateData(false);
}
