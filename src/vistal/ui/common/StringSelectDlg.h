#pragma once
// CStringSelectDlg: the modal dialog (template 179) in which the user ticks
// strings of a list: the test settings that follow the library when a test
// opens, the settings saved with a test setup, the traces to import.
//
// Display takes the caller's vectors and rewrites them at OK, in list order:
// with a check vector every item comes back with its check state (and its
// object); without one only the ticked items (and their objects) come back.
// Cancel leaves the vectors untouched. A failure while collecting is
// reported (message 4825) and the dialog ends with IDOK all the same; the
// vectors then hold what was collected before it.
//
// Controls: OK 1, Cancel 2, the prompt 1394 (hidden for an empty prompt, the
// list then taking its place) and the check list 1044, each item carrying
// its object as item data. Without Cancel, OK stands where Cancel was. A
// double click toggles the selected item.
//
// Data: pointers to the caller's vectors (null after construction and
// between runs; the caller owns them), the caption, the prompt and the
// show-Cancel and check-all flags (both true after construction).
// User-interface thread only; modal, on the caller's stack.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

#include <vector>

class CObject;
class QLabel;
class QListWidget;

class CStringSelectDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 179;
    static constexpr int IDC_PROMPT = 1394;
    static constexpr int IDC_LIST = 1044;

    explicit CStringSelectDlg(QWidget* pParent = nullptr);

    // Runs the dialog over the vectors (checks and objects may be null);
    // IDOK or IDCANCEL.
    int Display(std::vector<CString>* pItems, const CString& caption, std::vector<bool>* pChecks,
                std::vector<CObject*>* pObjects, const CString& prompt, bool showCancel = true,
                bool checkAll = true);

    void OnOK() override;
    void OnDblClkList();

protected:
    bool OnInitDialog() override;
    // Rewrites the caller's vectors from the list.
    virtual void CollectResult();

private:
    std::vector<CString>* m_pItems = nullptr;
    std::vector<bool>* m_pChecks = nullptr;
    std::vector<CObject*>* m_pObjects = nullptr;
    CString m_strCaption;
    CString m_strPrompt;
    bool m_bShowCancel = true;
    bool m_bCheckAll = true;

    QLabel* m_pPrompt;
    QListWidget* m_pList;
};
