#pragma once
// COkSkipDlg: the modal question (template 205) a signal-measurement run
// asks after measuring a signal when its update rule is "Prompt for OK or
// Skip": the signal's amplitudes before and after the measurement, and
// whether to update the signal (OK, "Update") or keep it (Skip). The main
// window runs it while it handles WM_OK_SKIP_PROMPT (35039), which the
// worker sends and waits on, so the answer (SetSkipUpdate) is in place when
// the worker reads it.
//
// Data, copied at construction: the signal's frequency (Hz) and its peak,
// quasi-peak and average amplitudes (dBm, read under the signal list's
// lock), the three new amplitudes of the record (dBm; NOVAL for a detector
// not measured), the process that takes the answer (not owned) and the
// question text built from them in the application's units. Escape and the
// close box end it without an answer, so the process keeps what it had.
// Widgets carry their control ids as objectName. User-interface thread only.

#include "platform/String.h"

#include <QDialog>

class CMeasureProcess;
struct MEASURE_SKIP_UPDATE;
class QPlainTextEdit;
class QPushButton;

class COkSkipDlg : public QDialog
{
public:
    static constexpr unsigned int TEMPLATE = 205;
    static constexpr int IDC_UPDATE = 1; // the OK button
    static constexpr int IDC_SKIP = 1001;
    static constexpr int IDC_QUESTION = 1004;

    // Copies what it shows from the record and its signal and builds the
    // question; the record may go after the constructor.
    explicit COkSkipDlg(const MEASURE_SKIP_UPDATE* pUpdate, QWidget* pParent = nullptr);

    // Runs the dialog: QDialog::Accepted for Update, Rejected otherwise.
    int DoModal() { return exec(); }

    // The buttons: the answer to the process, then the dialog ends.
    void OnUpdate();
    void OnSkip();

    const CString& sGetQuestion() const { return m_strQuestion; }
    // The question of string 1310: the frequency in the application's unit
    // with 3 decimals, each amplitude in the application's amplitude unit
    // with 2 decimals, each with its unit's name right after it; an unset
    // amplitude empty.
    static CString sBuildQuestion(double dFreq, const float oldAmps[3], const float newAmps[3]);

private:
    CString m_strQuestion;
    double m_dFreq = 0;
    // Peak, quasi-peak, average.
    float m_fOld[3] = {};
    float m_fNew[3] = {};
    CMeasureProcess* m_pProcess = nullptr;
    QPlainTextEdit* m_pQuestion = nullptr;
};
