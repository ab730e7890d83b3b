/*
 * Builds the modal question that asks whether to update a measured signal or skip it. The
 * constructor copies the record's three new amplitudes and the signal's frequency and stored
 * amplitudes, then builds the question text with sBuildQuestion, lays out the widgets and wires
 * the two buttons. Each button hands its answer to the process before it ends the modal loop, so
 * the answer is in place when exec returns. Without a record or signal, the copied fields keep
 * their zero defaults.
 */
#include "vistal/ui/run/OkSkipDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/tallier/MeasureProcess.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"
#include "vistal/ui/run/PromptTexts.h"
#include "vistal/ui/run/RunTexts.h"
#include "widgery/ui/QtText.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>
#include <shared_mutex>

namespace
{
constexpr unsigned int IDS_QUESTION = 1310;
constexpr unsigned int IDS_OK_SKIP_CAPTION = 1311;
constexpr unsigned int IDS_UPDATE = 1312;
// Template 205 measures 243 by 89 dialog units; the question's seven lines
// are given room to show whole.
constexpr int OK_SKIP_WIDTH = 400;
constexpr int OK_SKIP_HEIGHT = 200;

// A NOVAL amplitude gives an empty string, so its placeholder vanishes from the question;
// otherwise the value is converted from dBm and printed with two decimals, e.g. -12.345 becomes
// "-12.35", and the unit's name follows with no space.
CString AmpText(float dBm, int unit)
{
    if (dBm == NOVAL)
        return CString();
    return CString::Formatted("%.2f", UnitsConvertAmp(dBm, AMP_DBM, static_cast<AMPUNITS>(unit))) +
           LexLoadString(unit);
}
} // namespace

COkSkipDlg::COkSkipDlg(const MEASURE_SKIP_UPDATE* pUpdate, QWidget* pParent) : QDialog(pParent)
{
    if (pUpdate)
    {
        m_pProcess = pUpdate->pProcess;
        m_fNew[0] = pUpdate->measuredSignal.fPeakAmp;
        m_fNew[1] = pUpdate->measuredSignal.fQPAmp;
        m_fNew[2] = pUpdate->measuredSignal.fAvgAmp;
        if (const CSignal* signal = pUpdate->pSignal)
        {
            CSession* session = m_pProcess ? m_pProcess->pGetSession() : nullptr;
            // The lock is null when there is no process, session or signal list, and the reads
            // below then run unlocked.
            std::shared_mutex* lock = session && session->pGetSignalList()
                                          ? session->pGetSignalList()->pGetLock()
                                          : nullptr;
            // A default-constructed hold owns nothing; it locks only when a lock exists and
            // releases it at the end of the block, so all four reads see one state of the signal.
            std::shared_lock<std::shared_mutex> hold;
            if (lock)
                hold = std::shared_lock(*lock);
            m_dFreq = signal->dGetFreq();
            m_fOld[0] = signal->fGetPeakAmp();
            m_fOld[1] = signal->fGetQPAmp();
            m_fOld[2] = signal->fGetAvgAmp();
        }
    }
    // Built even without a record: the frequency and old amplitudes then stay 0, which is not
    // NOVAL, so they print as numbers.
    m_strQuestion = sBuildQuestion(m_dFreq, m_fOld, m_fNew);

    setWindowTitle(ToQString(LexLoadString(IDS_OK_SKIP_CAPTION)));
    resize(OK_SKIP_WIDTH, OK_SKIP_HEIGHT);
    m_pQuestion = new QPlainTextEdit(this);
    m_pQuestion->setObjectName(QString::number(IDC_QUESTION));
    m_pQuestion->setReadOnly(true);
    // m_strQuestion keeps its original line breaks; only the shown copy has its "\r\n" turned into
    // "\n".
    m_pQuestion->setPlainText(ToQString(prompt_texts::sForDisplay(m_strQuestion)));
    auto* update = new QPushButton(ToQString(LexLoadString(IDS_UPDATE)), this);
    update->setObjectName(QString::number(IDC_UPDATE));
    // As the default button, Update is what Enter presses.
    update->setDefault(true);
    auto* skip = new QPushButton(ToQString(LexLoadString(run_texts::IDS_SKIP)), this);
    skip->setObjectName(QString::number(IDC_SKIP));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(skip);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pQuestion, 1);
    layout->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, [this] { OnUpdate(); });
    connect(skip, &QPushButton::clicked, this, [this] { OnSkip(); });
}

CString COkSkipDlg::sBuildQuestion(double dFreq, const float oldAmps[3], const float newAmps[3])
{
    const int freqUnit = eGetAppFreqUnit();
    const int ampUnit = eGetAppAmpUnit();
    const CString freq =
        CString::Formatted("%.3f",
                           UnitsConvertFreq(dFreq, FREQ_HZ, static_cast<FREQUNITS>(freqUnit))) +
        LexLoadString(freqUnit);
    // Placeholder order: %1 the frequency, %2 to %4 the old peak, quasi-peak and average, %5 to %7
    // the new ones, %8 and %9 the two button names.
    return prompt_texts::sFill(LexLoadString(IDS_QUESTION),
                               {freq, AmpText(oldAmps[0], ampUnit), AmpText(oldAmps[1], ampUnit),
                                AmpText(oldAmps[2], ampUnit), AmpText(newAmps[0], ampUnit),
                                AmpText(newAmps[1], ampUnit), AmpText(newAmps[2], ampUnit),
                                LexLoadString(IDS_UPDATE), LexLoadString(run_texts::IDS_SKIP)});
}

void COkSkipDlg::OnUpdate()
{
    if (m_pProcess)
        m_pProcess->SetSkipUpdate(CMeasureProcess::STATUS_UPDATE);
    // accept makes DoModal return QDialog::Accepted.
    accept();
}

void COkSkipDlg::OnSkip()
{
    if (m_pProcess)
        m_pProcess->SetSkipUpdate(CMeasureProcess::STATUS_SKIP);
    // SetSkipUpdate runs before reject, so the process holds Skip before exec returns Rejected.
    QDialog::reject();
}
