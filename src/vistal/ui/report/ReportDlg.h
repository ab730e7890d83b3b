#pragma once
// CReportDlg: the modal "Report" dialog (template 160) of the main window's
// report command. It embeds a CReportProcessView in dialog mode over the
// test's interactive report process, above its Print (the default button),
// Preview, Page Setup, Close and Help buttons. Print and Preview first write
// the view into the process and give the process this test (interactive);
// Print then makes the report and prints it or writes its file (a failure is
// reported by the process and answered false here), Preview composes it only
// and shows it in a CReportGen window, never writing the file. The view is
// written back into the process on every way out (Close, Escape, the close
// box), so the process keeps the settings for the next time.
//
// Data: the test and the process (not owned; the process belongs to the
// test and outlives the dialog), the view (a Qt child, made when the dialog
// opens, deleted when it ends). User-interface thread only; the report is
// made on this thread.

#include "vistal/ui/common/BaseDialog.h"

#include <functional>

class CReportGen;
class CReportProcess;
class CReportProcessView;
class CSession;

class CReportDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 160;
    static constexpr int ID_PRINT = 1341;
    static constexpr int ID_PREVIEW = 4;
    static constexpr int ID_PAGE_SETUP = 1398;
    static constexpr int ID_DONE = 1343;
    static constexpr int ID_HELP = 3;
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;

    CReportDlg(CSession* pSession, CReportProcess* pProcess, QWidget* pParent);
    ~CReportDlg() override;

    // Writes the view into the process and gives the process this test.
    void PrepareForRun();
    // True when the report was printed or written.
    bool OnButtonPrint();
    // Composes the report and shows it; true when it was composed.
    bool OnButtonPrintPreview();
    void OnButtonPagesetup();
    void OnButtonDone();
    void Onhelp();

    // Enter prints (the default button); every way out writes the view back.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

    CReportProcessView* pGetView() const { return m_pView; }
    // Called with the preview window before it runs (tests draw or close
    // it); null: the window runs modally.
    void SetPreviewHook(std::function<void(CReportGen&)> hook) { m_previewHook = std::move(hook); }

protected:
    bool OnInitDialog() override;

private:
    void SetFormText();
    // Writes the view back and deletes it.
    void DropView();

    CSession* m_pSession;
    CReportProcess* m_pReportProcess;
    CReportProcessView* m_pView = nullptr;
    std::function<void(CReportGen&)> m_previewHook;
};
