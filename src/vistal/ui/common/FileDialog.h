#pragma once
// CFileDialog: the file dialog that CSelectDlg and CCustomFileDialog build
// on: Qt's own (never the desktop's native dialog), so that every machine
// shows the same dialog and tests drive it offscreen.
//
// Constructed as the system's file dialogs are: open or save, the default
// extension (added to a typed name without one), the file name to start
// with, the flags below and the filter in the system's form, pairs of
// description and patterns separated by '|' and ended by "||" ("Text Files
// (*.txt)|*.txt;*.log|All Files (*.*)|*.*||"). Each pair becomes one Qt
// name filter, the description without its own pattern list followed by
// the patterns ("*.*" meaning every file).
//
// Folder: a dialog starts in the folder of the file the user chose last in
// any of these dialogs; until one was chosen, in the folder its caller asks
// for (StartIn), else in the program's start folder (the Test Files folder,
// SetStartFolder). A file name with a folder of its own starts there.
//
// Listing: the entries' icons and types come from their names alone
// (CFileNameIconProvider), so that showing a folder such as /proc never
// reads, and never waits on, a file in it.
//
// Data: the flags and the default extension; the rest is the QFileDialog's.
// The folders above are one memory for the whole program.
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"

#include <QFileDialog>
#include <QStringList>

class CFileDialog : public QFileDialog
{
public:
    // Flags.
    static constexpr unsigned long OFN_OVERWRITEPROMPT = 0x00000002;
    static constexpr unsigned long OFN_HIDEREADONLY = 0x00000004;
    static constexpr unsigned long OFN_PATHMUSTEXIST = 0x00000800;
    static constexpr unsigned long OFN_FILEMUSTEXIST = 0x00001000;

    CFileDialog(bool bOpenFileDialog, const CString& defExt = CString(),
                const CString& fileName = CString(),
                unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const CString& filter = CString(), QWidget* pParent = nullptr);

    // Prepares the dialog (OnInitDialog) and runs it; IDOK or IDCANCEL.
    int DoModal();
    // The chosen file's full path; empty before OK.
    CString GetPathName() const;

    // The Qt name filters of a filter in the system's form.
    static QStringList ConvertFilter(const CString& filter);

    // Starts in the folder last used, else in folder (empty: the start folder).
    void StartIn(const CString& folder);
    // The folder the dialogs start in while no file was chosen; a change
    // forgets the folder last used (the user moved the Test Files folder).
    static void SetStartFolder(const CString& folder);
    // The folder of the file chosen last; empty before the first.
    static CString sGetLastFolder();
    // Forgets the folder last used (a new start of the program, tests).
    static void ForgetLastFolder();

protected:
    // Sets the dialog's texts when it opens; the base sets none.
    virtual void OnInitDialog() {}

private:
    CString m_sFileName;
};
