#pragma once
// CPromptProcess: the step of a test sequence that shows a message to the
// operator, either in a message box that the run waits on (style 0, OK) or
// in the main window's Continue/Cancel prompt, after which the run pauses
// until the operator continues or stops the test (style 1 and any other
// value). The process-settings view edits it through the accessors; those of
// the stored columns mark it dirty when they change a value.
//
// Stored columns after those of CProcess, in this order: "Message" (string,
// empty), "Prompt Style" (unsigned int holding PROMPTSTYLE, 0). Not stored:
// a prompt text kept for the property view, not used by a run.
//
// Threads: edited on the user-interface thread while no run is going. Start
// runs on the sequence worker: the box of style 0 goes through the
// user-message interface and blocks only the worker; style 1 posts the text
// (the posted message owns its copy) and waits in CProcess::Pause on the
// worker's queue for the resume or stop that the prompt's buttons send.
// sGetReport composes rich text in memory and may run on any thread.

#include "ordovan/GatedSetting.h"
#include "ordovan/Process.h"

// Of the stored column's type, so that any stored value is a valid style.
enum PROMPTSTYLE : unsigned int
{
    PROMPTSTYLE_OK = 0,             // a message box with OK
    PROMPTSTYLE_CONTINUE_CANCEL = 1 // the main window's Continue/Cancel prompt
};

class CPromptProcess : public CProcess
{
    DECLARE_DYNCREATE(CPromptProcess)

public:
    static constexpr WORD CLASS_ID = 25;
    static constexpr unsigned int IDS_PROMPT_MESSAGE = 1233; // "Prompt Message"

    // An empty message in a box with OK; unless basePart the stored members
    // are registered.
    explicit CPromptProcess(bool basePart = false);
    // The process part, the message and the style; the prompt text starts empty.
    CPromptProcess(const CPromptProcess& other, bool basePart = false);
    // The process part, the prompt text, the message and the style.
    CPromptProcess& operator=(const CPromptProcess& other);
    ~CPromptProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    void SetMessage(const CString& message) { bGatedStore(*this, m_strMessage, message); }
    CString sGetMessage() const { return m_strMessage; }
    void SetStyle(PROMPTSTYLE style) { bGatedStore(*this, m_nStyle, style); }
    PROMPTSTYLE eGetStyle() const { return static_cast<PROMPTSTYLE>(m_nStyle); }
    void SetPrompt(const CString& prompt) { bGatedChange(*this, m_strPrompt, prompt); }
    CString sGetPrompt() const { return m_strPrompt; }

    // Style 0: the message in an information box captioned "Prompt" with OK,
    // waited on. Any other style: the message posted to the main window's
    // Continue/Cancel prompt (WM_PROMPT_CONTINUE), then a pause: Continue
    // resumes the run, Cancel unwinds it with STATUS_EXCEPTION.
    void Start() override;
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }

    bool bReportable() const override { return true; }
    // Indented by level / 2 inches: "Prompt Message: " on one line, the
    // message on the next, each line ended.
    CString sGetReport(int level) const override;

protected:
    void CreateProps(bool force) override;

private:
    CString m_strMessage;
    unsigned int m_nStyle = PROMPTSTYLE_OK;
    CString m_strPrompt;
};
