/*
 * A sequence step that holds three capture settings and, when started, passes itself to the main
 * window, which calls bMakeSnapshot on the user-interface thread. The copy constructor and the
 * assignment share CopySettings, so a new setting needs adding there and in CreateProps.
 */
#include "processes/snapwell/CaptureProcess.h"

#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"

IMPLEMENT_DYNCREATE(CCaptureProcess, CProcess)

CCaptureProcess::CCaptureProcess(bool basePart) : CProcess(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCaptureProcess::CCaptureProcess(const CCaptureProcess& other, bool basePart)
    : CProcess(other, true)
{
    // The base copy carries the process part; the three settings are copied here.
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCaptureProcess& CCaptureProcess::operator=(const CCaptureProcess& other)
{
    if (this != &other)
    {
        CProcess::operator=(other);
        CopySettings(other);
    }
    return *this;
}

CCaptureProcess::~CCaptureProcess() = default;

void CCaptureProcess::CopySettings(const CCaptureProcess& other)
{
    m_bReportGraph = other.m_bReportGraph;
    m_bReportList = other.m_bReportList;
    m_strListName = other.m_strListName;
}

CTreeNode* CCaptureProcess::pClone() const
{
    return new CCaptureProcess(*this);
}

void CCaptureProcess::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    // The registration order fixes the stored column order: the base columns, then these three.
    CProcess::CreateProps(true);
    AddProp("Report Graph", &m_bReportGraph);
    AddProp("Report List", &m_bReportList);
    AddProp("List Name", &m_strListName);
}

void CCaptureProcess::Start()
{
    // The process pointer stays valid because SendMessage waits for the handler. The result is not
    // looked at, and nothing is marked dirty.
    IApplication* app = pGetApp();
    if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
        mainWnd->SendMessage(WM_CAPTURE_FOR_REPORT, 0, reinterpret_cast<LPARAM>(this));
}
