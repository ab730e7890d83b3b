#pragma once
// CPromptProcessView: the property view of a prompt step of a test sequence,
// on form 156. It shows the step's name in a read-only edit (1243), which is
// also what it stores as the step's prompt text, the style as a radio group
// (1133 "Continue/Cancel", 1245 "OK") and the message the operator is shown
// (1248, a multi-line edit that takes Return). The message comes from the
// test file and is shown and edited as plain text only.
//
// Storing: style 1 (the Continue/Cancel prompt that pauses the run) when the
// first button is checked, style 0 (the OK box) otherwise. Nothing is checked
// and nothing refused; the process's setters mark nothing dirty.
//
// Data: the node and the test (the bases'; not owned, valid while the tree
// shows them), the prompt text, the message, the checked button (-1 after
// construction) and the style last read from the step, and the controls (Qt
// children). User-interface thread only.

#include "platform/String.h"
#include "processes/askel/PromptProcess.h"
#include "vistal/ui/common/ProcessView.h"

class CPromptProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 156;
    static constexpr int IDC_PROMPT_LABEL = 1242;
    static constexpr int IDC_PROMPT = 1243;
    static constexpr int IDC_STYLE_GROUP = 1244;
    static constexpr int IDC_CONTINUE_CANCEL = 1133;
    static constexpr int IDC_OK = 1245;
    static constexpr int IDC_MESSAGE_LABEL = 1247;
    static constexpr int IDC_MESSAGE = 1248;
    // Buttons of the style group, in order.
    enum STYLE_BUTTON
    {
        BUTTON_CONTINUE_CANCEL = 0,
        BUTTON_OK = 1
    };

    explicit CPromptProcessView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows a prompt step (another node shows an empty form).
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the step's name as its prompt text, the message and the style;
    // true (also without a step).
    bool bUpdateObject() override;
    void SetFormText();

    const CString& sGetPromptText() const { return m_strPrompt; }
    const CString& sGetMessage() const { return m_strMessage; }
    int nGetStyleButton() const { return m_nStyleButton; }
    PROMPTSTYLE eGetShownStyle() const { return m_eStyle; }

private:
    CPromptProcess* pGetProcess() const;
    void Exchange(bool bSave);

    CString m_strPrompt;
    CString m_strMessage;
    int m_nStyleButton = -1;
    PROMPTSTYLE m_eStyle = PROMPTSTYLE_OK;
};
