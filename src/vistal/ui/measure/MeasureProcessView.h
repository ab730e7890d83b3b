#pragma once
// CMeasureProcessView: the property view (template 153) of a
// signal-measurement process in a test sequence: tune and listen, the
// prompt before each signal with its text, and how a measured value updates
// the signal (index 0 "Always", 1 "Only if larger"). A process set to
// "Prompt for OK or Skip" shows "Only if larger", which storing the view
// then writes.
//
// Members hold what the view shows: prompt before measure, tune and listen,
// the prompt text and the update index (-1 until a process is shown).
//
// Data: the process and the test (not owned; CProcessView). User-interface
// thread only.

#include "platform/String.h"
#include "vistal/ui/common/ProcessView.h"

class CMeasureProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 153;
    // Control ids.
    static constexpr int IDC_TITLE = 1210;
    static constexpr int IDC_TUNE_LISTEN = 1211;
    static constexpr int IDC_PROMPT = 1212;
    static constexpr int IDC_PROMPT_TEXT = 1215;
    static constexpr int IDC_UPDATE_GROUP = 1213;
    static constexpr int IDC_ALWAYS = 1133;
    static constexpr int IDC_IF_LARGER = 1214;

    explicit CMeasureProcessView(QWidget* pParent = nullptr);
    ~CMeasureProcessView() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows the process (node) of the test.
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the view into the process; a refused exchange does not stop
    // it. True.
    bool bUpdateObject() override;
    void SetFormText();

    int m_bPromptBeforeMeasure = 0;
    int m_bTuneListen = 0;
    CString m_strPrompt;
    int m_nUpdate = -1;

private:
    bool UpdateData(bool bSave);
};
