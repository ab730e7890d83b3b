#pragma once
// UnMeasuredSignalsDlg: the modal notice (template 193) a signal-measurement
// run shows before it measures a band: the signals that lie outside the
// receiver's input range and are left out. The main window runs it while it
// handles WM_UNMEASURED_SIGNALS (35080), which the worker sends and waits on.
//
// Data: the list of left-out signals and the receiver's input range (both
// the sender's, not owned, read only while the dialog is made) and the
// notice built from them: string 3524 with the range in MHz whatever the
// application's unit, two line breaks, the "Frequency[<unit>]" heading and
// one line per signal in the application's frequency unit. A null list
// shows nothing. Widgets carry their control ids as objectName.
// User-interface thread only.

#include "platform/String.h"

#include <QDialog>

#include <vector>

class CFreqRange;
class CSignal;

class UnMeasuredSignalsDlg : public QDialog
{
public:
    static constexpr unsigned int TEMPLATE = 193;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_LIST = 1243;

    UnMeasuredSignalsDlg(const std::vector<CSignal*>* pSignals, QWidget* pParent,
                         const CFreqRange* pRange);

    int DoModal() { return exec(); }

    // The notice as built ("\r\n" line breaks); empty for a null list.
    const CString& sGetText() const { return m_strText; }
    static CString sBuildText(const std::vector<CSignal*>& signals, const CFreqRange* pRange);

private:
    CString m_strText;
};
