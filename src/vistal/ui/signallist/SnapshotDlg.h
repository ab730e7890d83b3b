#pragma once
// CSnapshotDlg: the modal dialog (template 166, "Snapshots") over the named
// rich-text snapshots of a test. It lists the stored names, creates a new
// snapshot from the graph view, the signal-list view or both, deletes,
// renames and opens one in the preview (CSnapshotPreviewDlg).
//
// Data: the test (the caller's, not owned), the name typed for a new
// snapshot (edit 1243, empty at construction) and the two view choices (check
// boxes 1308 Graph View and 1312 Signal List View, both on at construction),
// exchanged with their controls by DoDataExchange; the list of stored names
// (1306, one column, single selection) and, while a label is edited, the
// name it had. The test changes at once on Create, Delete and Rename. A
// Create without a name, without a view or with a listed name makes nothing
// and says why in a warning; the name box then takes the focus.
// Names come from test files and are shown as plain text.
//
// A new snapshot joins the views' rich texts in memory (sGetCombinedSnapshot);
// the clipboard is never used.
//
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

#include <optional>

class CSession;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CSnapshotDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 166;
    static constexpr int IDC_NAME = 1243;
    static constexpr int IDC_NAME_LABEL = 1303;
    static constexpr int IDC_GRAPH = 1308;
    static constexpr int IDC_LIST = 1312;
    static constexpr int IDC_CREATE = 1305;
    static constexpr int IDC_STORED_GROUP = 1313;
    static constexpr int IDC_SNAPSHOTS = 1306;
    static constexpr int IDC_VIEW = 1310;
    static constexpr int IDC_DELETE = 1047;
    static constexpr int IDC_RENAME = 1046;
    static constexpr int IDC_CLOSE = 1311;
    static constexpr int IDC_HELP = 3;
    // "Duplicate Snapshot Name.", "Do you really want to delete the data? "
    static constexpr unsigned int IDS_DUPLICATE_NAME = 4898;
    static constexpr unsigned int IDS_CONFIRM_DELETE = 4841;
    // "A snapshot needs a name: ...", "A snapshot needs a view: ..."
    static constexpr unsigned int IDS_NEEDS_NAME = 11270;
    static constexpr unsigned int IDS_NEEDS_VIEW = 11271;
    // The main window's help command.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;

    CSnapshotDlg(CSession* pSession, QWidget* pParent = nullptr);

    // The graph part, two paragraph ends, then the list part when there is
    // one; a part that is not readable rich text adds nothing.
    static CString sGetCombinedSnapshot(const CString& graph, const CString& list);

    // The name box and the view choices.
    CString m_strName;
    int m_bGraph = 1;
    int m_bList = 1;

    void SetFormText();
    void LoadNames();
    // Delete, Rename and View together.
    void SetButtonState(bool bEnable);

    // Handlers.
    void OnButtonCreate();
    void OnButtonDelete();
    void OnButtonRename();
    void OnButtonView();
    void OnButtonClose();
    void Onhelp();
    void OnSetfocusEditSnapshotName();
    void OnClickListSnapshots();
    void OnDblclkListSnapshots() { OnButtonView(); }
    // End of a label edit: the edited text, or nothing when cancelled.
    void OnEndLabelEdit(const std::optional<CString>& newText);

    // The stored names as listed, and the selected one (-1: none).
    QListWidget* pGetList() const { return m_pSnapshots; }
    int nGetSelected() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The views' captures: the graph view's and the signal-list view's rich
    // text, empty when the application has no such view. Tests replace them.
    virtual CString sCaptureGraph();
    virtual CString sCaptureList();
    // Shows the preview of the named snapshot. Tests replace it.
    virtual void ShowPreview(const CString& name);

private:
    // Whether a listed name equals the text ignoring case (row nSkip not
    // looked at).
    bool bListed(const CString& text, int nSkip = -1) const;
    void FocusName();

    CSession* m_pSession;
    QCheckBox* m_pGraph;
    QCheckBox* m_pList;
    QListWidget* m_pSnapshots;
    // The name of the item whose label is being edited.
    std::optional<CString> m_renaming;
};
