#pragma once
// CSnapshotPreviewDlg: the modal, resizable preview (template 172, titled
// "Preview: " and the snapshot's name) of one snapshot of a test: an
// editable rich-text view (CEMCRichEditView) under its format bar (188),
// with Print, Page Setup..., Export..., Copy and Close along the bottom.
//
// Data: the test (the caller's, not owned), the snapshot's name, its rich
// text (read from the test by the constructor, refreshed from the editor
// before it is written back), whether that text could be read, and the
// format bar and editor (Qt children, made by OnInitDialog).
//
// The text comes from a test file and is read by the bounded RTF reader
// only; nothing it names is fetched. The edited text is written back into
// the test (UpdateSnapshot) on every way the dialog ends: Close, Escape and
// the close box. A text that could not be read is written back only once
// the user has changed the editor's content, so an unreadable snapshot is
// never replaced by an empty one just by looking at it. Export writes an RTF
// file that replaces its target only when written whole, and reports a
// failed write. Only Copy uses the clipboard.
//
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

class CEMCRichEditView;
class CFormatBar;
class CSession;

class CSnapshotPreviewDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 172;
    static constexpr int IDC_PRINT = 1341;
    static constexpr int IDC_EXPORT = 1119;
    static constexpr int IDC_COPY = 1309;
    static constexpr int IDC_CLOSE = 1311;
    static constexpr int IDC_PAGE_SETUP = 1398;
    static constexpr unsigned int ID_FORMAT_BAR = 188;
    // "RichText box failed to save the file %1 to disk."
    static constexpr unsigned int IDS_EXPORT_FAILED = 11021;
    // Gap around the editor and between the buttons, in pixels.
    static constexpr int GAP = 5;

    CSnapshotPreviewDlg(CSession* pSession, const CString& sName, QWidget* pParent = nullptr);

    void SetFormText();
    // The editor's text into the test under the snapshot's name.
    void SaveSnapshot();

    // Buttons.
    void OnButtonPrint();
    void OnButtonExport();
    void OnButtonCopy();
    void OnButtonClose();
    void OnButtonPageSetup();

    CEMCRichEditView* pGetEditor() const { return m_pEditor; }
    CFormatBar* pGetFormatBar() const { return m_pFormatBar; }
    const CString& sGetSnapshotText() const { return m_sText; }

    // Every end of the dialog writes the text back first.
    void done(int nResult) override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* pEvent) override;
    // The export's save dialog; true with the chosen path. Tests replace it.
    virtual bool bAskExportPath(CString& path);

private:
    // Places the buttons along the bottom edge and the editor between the
    // format bar and them.
    void Layout();

    CSession* m_pSession;
    CString m_sName;
    CString m_sText;
    bool m_bTextRead = false;
    CFormatBar* m_pFormatBar = nullptr;
    CEMCRichEditView* m_pEditor = nullptr;
};
