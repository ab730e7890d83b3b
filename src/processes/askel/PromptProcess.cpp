/*
 * Implements the prompt step: construction and copying of the message and style, registration of
 * the two stored columns, the run that shows the message, and the report text.
 */
#include "processes/askel/PromptProcess.h"

#include "platform/ResourceStrings.h"
#include "richtext/RichText.h"
#include "support/ReportLines.h"
#include "toolwell/MessageFunctions.h"

IMPLEMENT_DYNCREATE(CPromptProcess, CProcess)

CPromptProcess::CPromptProcess(bool basePart) : CProcess(true)
{
    // With basePart set, persistence and column registration are not set up here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CPromptProcess::CPromptProcess(const CPromptProcess& other, bool basePart)
    : CProcess(other, true), m_strMessage(other.m_strMessage), m_nStyle(other.m_nStyle)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CPromptProcess& CPromptProcess::operator=(const CPromptProcess& other)
{
    if (this != &other)
    {
        CProcess::operator=(other);
        m_strPrompt = other.m_strPrompt;
        m_strMessage = other.m_strMessage;
        m_nStyle = other.m_nStyle;
    }
    return *this;
}

CPromptProcess::~CPromptProcess() = default;

CTreeNode* CPromptProcess::pClone() const
{
    return new CPromptProcess(*this);
}

void CPromptProcess::CreateProps(bool force)
{
    // Columns are registered once, so a second call without force returns at once. CProcess's
    // columns are forced first, so its columns come before Message and Prompt Style.
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Message", &m_strMessage);
    AddProp("Prompt Style", &m_nStyle);
}

void CPromptProcess::Start()
{
    // Style 0 returns once the box is closed. Every other value, out-of-range ones included, takes
    // the Continue/Cancel path and then pauses.
    if (m_nStyle == PROMPTSTYLE_OK)
    {
        PromptMessage(m_strMessage, nullptr, true);
        return;
    }
    PromptMessage(m_strMessage, nullptr, false);
    Pause();
}

CString CPromptProcess::sGetReport(int level) const
{
    CRichText report;
    report.PutIndentation(report_lines::fIndent(level));
    report.AppendText(resource_strings::Load(IDS_PROMPT_MESSAGE).value_or(CString()) + ": ");
    report.PutReturn();
    report.AppendText(m_strMessage);
    report.PutReturn();
    return report.GetTextRTF();
}
