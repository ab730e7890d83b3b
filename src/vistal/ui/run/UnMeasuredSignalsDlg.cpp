/*
 * Builds the notice text once, in the constructor, and shows it read-only in a scrolled list above
 * a single default OK button that accepts the dialog. The text comes from the static sBuildText,
 * which needs no window and can be called on its own. The list shows that text after
 * prompt_texts::sForDisplay.
 */
#include "vistal/ui/run/UnMeasuredSignalsDlg.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "support/FreqRange.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"
#include "vistal/ui/common/ButtonTexts.h"
#include "vistal/ui/run/PromptTexts.h"
#include "widgery/ui/QtText.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr unsigned int IDS_NOTICE = 3524;
constexpr unsigned int IDS_UNMEASURED_CAPTION = 3525;
constexpr unsigned int IDS_FREQUENCY = 1528;
// Template 193 measures 243 by 145 dialog units.
constexpr int UNMEASURED_WIDTH = 364;
constexpr int UNMEASURED_HEIGHT = 236;

// The range's bounds are written in MHz with %f's six decimals, whatever unit the application
// uses; for example 30000000 Hz gives "30.000000".
CString MHz(double hz)
{
    return CString::Formatted("%f", UnitsConvertFreq(hz, FREQ_HZ, FREQ_MHZ));
}
} // namespace

UnMeasuredSignalsDlg::UnMeasuredSignalsDlg(const std::vector<CSignal*>* pSignals, QWidget* pParent,
                                           const CFreqRange* pRange)
    : QDialog(pParent)
{
    // Without a list nothing is built and m_strText stays empty.
    if (pSignals)
        m_strText = sBuildText(*pSignals, pRange);
    setWindowTitle(ToQString(LexLoadString(IDS_UNMEASURED_CAPTION)));
    // The dialog starts at a fixed pixel size, and the layout below shares that space out.
    resize(UNMEASURED_WIDTH, UNMEASURED_HEIGHT);
    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QString::number(IDC_LIST));
    list->setReadOnly(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setPlainText(ToQString(prompt_texts::sForDisplay(m_strText)));
    auto* ok = new QPushButton(ToQString(LexLoadString(button_texts::IDS_OK)), this);
    ok->setObjectName(QString::number(IDC_OK));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the list all spare height. The button row keeps its natural height,
    // and the stretch before OK pushes the button to the right.
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CString UnMeasuredSignalsDlg::sBuildText(const std::vector<CSignal*>& signals,
                                         const CFreqRange* pRange)
{
    // The unit is read once so that the heading and every line agree. The same value is used as a
    // string number for the heading's unit name and, cast to FREQUNITS, as the conversion target.
    const int unit = eGetAppFreqUnit();
    CString text = LexLoadString(IDS_NOTICE);
    // Without a range, the notice is left as loaded.
    if (pRange)
        text =
            prompt_texts::sFill(text, {MHz(pRange->dGetStartFreq()), MHz(pRange->dGetStopFreq())});
    text += "\r\n\r\n";
    text += LexLoadString(IDS_FREQUENCY) + "[" + LexLoadString(unit) + "]\r\n";
    for (const CSignal* signal : signals)
    {
        // Null entries are skipped and leave no blank line.
        if (!signal)
            continue;
        text += CString::Formatted(
            "%f", UnitsConvertFreq(signal->dGetFreq(), FREQ_HZ, static_cast<FREQUNITS>(unit)));
        text += "\r\n";
    }
    return text;
}
