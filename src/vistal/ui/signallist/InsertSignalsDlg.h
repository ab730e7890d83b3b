#pragma once
// CInsertSignalsDlg: the modal dialog (template 148, caption "Insert
// Signals") in which the user puts signals into the current test's signal
// list by hand: a narrowband series (a fundamental and its harmonics, the
// frequency uncertainty growing with the harmonic number) and a broadband
// series (a grid from a start to a stop frequency by a fixed step). Each new
// signal gets only its frequency, its frequency uncertainty, and the comment
// and trace name "User Created".
//
// Insert exchanges the controls, checks the series whose boxes are set and
// inserts them only when every check passes (narrowband before broadband),
// each series in one CSession::Insert, then closes. A series of more than
// MAX_SIGNALS signals is refused with a message and nothing is inserted. The
// broadband grid is counted, not summed: count = floor((stop - start) / step
// + 1e-9) + 1, frequency i = start + i * step, so rounding never loses the
// stop frequency; step 0 with start equal to stop gives one signal.
//
// Data: the fundamental, uncertainty of the fundamental, start, stop and step
// (doubles, 0 after construction), the number of harmonics (1), the two
// check boxes (cleared) and the frequency unit of every entry (the
// application's, taken when the dialog opens). Controls carry the ids of
// the template as objectName. The checks and insertions are plain members a
// test calls on the exchanged values. User-interface thread only; modal, on
// the caller's stack.

#include "vistal/ui/common/BaseDialog.h"

#include <cstddef>
#include <optional>

class CNumericEdit;
class QCheckBox;
class QLabel;

class CInsertSignalsDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 148;
    static constexpr int IDC_HELP = 3;
    static constexpr int IDC_START = 1007;
    static constexpr int IDC_STOP = 1009;
    static constexpr int IDC_INSERT = 1158;
    static constexpr int IDC_FUNDAMENTAL = 1161;
    static constexpr int IDC_HARMONICS = 1162;
    static constexpr int IDC_UNCERTAINTY = 1163;
    static constexpr int IDC_STEP = 1166;
    static constexpr int IDC_NARROWBAND = 1174;
    static constexpr int IDC_BROADBAND = 1175;
    static constexpr int IDC_CANCEL = 1176;
    // The main window's command that opens the help contents.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;
    // The largest series inserted at once.
    static constexpr std::size_t MAX_SIGNALS = 100000;
    // The message refusing a larger series.
    static constexpr unsigned int IDS_TOO_MANY_SIGNALS = 4965;

    explicit CInsertSignalsDlg(QWidget* pParent = nullptr);

    // The number of broadband signals from start to stop by step (one for
    // start equal to stop), or nothing when it exceeds MAX_SIGNALS or cannot
    // be counted. Expects entries that passed the broadband check.
    static std::optional<std::size_t> nBroadbandCount(double dStart, double dStop, double dStep);

    void OnButtonInsert();
    void OnButtonCancel();
    void Onhelp();

    void SetFormText();
    void SetFreqUnitItems();
    bool bErrorCheckingForNarrowBand();
    // Whether the highest harmonic and its uncertainty stay numbers a signal
    // keeps.
    bool bHighestHarmonicKept() const;
    bool bErrorCheckingForBroadBand();
    bool bPutSignalToListForNarrowBand();
    bool bPutSignalToListForBroadBand();

    int m_bNarrowband = 0;
    int m_bBroadband = 0;
    double m_dFundamental = 0;
    unsigned int m_nHarmonics = 1;
    double m_dUncertainty = 0;
    double m_dStart = 0;
    double m_dStop = 0;
    double m_dStep = 0;
    int m_eFreqUnit = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // An error box with the text of that id, captioned "Insert Signals".
    void Refuse(unsigned int nId, unsigned int nIcon, const char* p1 = nullptr);
    // A frequency in the dialog's unit, in hertz.
    double ToHz(double value) const;

    CNumericEdit* m_pFundamental;
    CNumericEdit* m_pHarmonics;
    CNumericEdit* m_pStart;
    CNumericEdit* m_pStop;
    CNumericEdit* m_pStep;
    CNumericEdit* m_pUncertainty;
    QCheckBox* m_pNarrowband;
    QCheckBox* m_pBroadband;
};
