/*
 * A sequence step that owns one CListSettings and, when run, lends its address to the main window
 * for the length of a synchronous send. The constructors either copy the settings from the
 * interactive process or from another process, and then register the stored column once. The three
 * resource notifications keep one limit margin per limit line in step with the test's limit lines
 * and mark the step dirty.
 */
#include "processes/rostel/ListSettingsProcess.h"

#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"

IMPLEMENT_DYNCREATE(CListSettingsProcess, CProcess)

namespace
{
// The margin entry a limit line of that name gets.
CLimitMargin NewMargin(const CString& name)
{
    return CLimitMargin(name, true, CListSettingsProcess::NEW_LIMIT_MARGIN, false);
}
} // namespace

// The base is built with basePart true so that it registers nothing; this class registers the
// columns once below.
CListSettingsProcess::CListSettingsProcess(bool basePart) : CProcess(true)
{
    // Not yet in a tree, so this is the application's current test.
    if (CSession* test = pGetSession())
        if (auto* interactive =
                dynamic_cast<CListSettingsProcess*>(test->pGetInteractiveRosteless()))
            m_ListSettings = interactive->m_ListSettings;
    // With basePart, nothing is registered here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CListSettingsProcess::CListSettingsProcess(const CListSettingsProcess& other, bool basePart)
    : CProcess(other, true), m_ListSettings(other.m_ListSettings)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CListSettingsProcess& CListSettingsProcess::operator=(const CListSettingsProcess& other)
{
    if (this != &other)
    {
        CProcess::operator=(other);
        m_ListSettings = other.m_ListSettings;
    }
    return *this;
}

CListSettingsProcess::~CListSettingsProcess() = default;

CTreeNode* CListSettingsProcess::pClone() const
{
    return new CListSettingsProcess(*this);
}

void CListSettingsProcess::CreateProps(bool force)
{
    // An already registered set of properties is kept unless forced. The base is forced first, so
    // its columns come before "List Settings".
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("List Settings", static_cast<CPersists*>(&m_ListSettings));
}

void CListSettingsProcess::Start()
{
    // The settings choose the run's signal list columns, filter and limit
    // lines: a run's own step applies them, anyone else only while no run
    // holds the test.
    if (const CSession* test = pGetSession();
        test && run_gate::bRefuseChange(*test, CSession::EDIT_TEST))
        return;
    IApplication* app = pGetApp();
    // SendMessage waits for the handler, so the pointer to m_ListSettings stays valid while the
    // user-interface thread reads it.
    if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
        mainWnd->SendMessage(WM_APPLY_LIST_SETTINGS, 0, reinterpret_cast<LPARAM>(&m_ListSettings));
    // The process is marked dirty even when there is no main window to send to.
    SetDirty(true, false);
}

void CListSettingsProcess::ResourceAdded(CTreeNode*, CTreeNode* node)
{
    if (!node || !node->pGetParent())
        return;
    if (auto* line = dynamic_cast<CLimitLine*>(node))
        m_ListSettings.AddLimitMargin(NewMargin(line->sGetName()));
    // Every node with a parent marks the process dirty, not only limit lines.
    SetDirty(true, false);
}

void CListSettingsProcess::ResourceDeleted(CTreeNode* node)
{
    if (!node || !node->pGetParent())
        return;
    if (auto* line = dynamic_cast<CLimitLine*>(node))
        m_ListSettings.RemoveLimitMargin(NewMargin(line->sGetName()));
    SetDirty(true, false);
}

void CListSettingsProcess::ResourceRenamed(CTreeNode* node, CString oldName)
{
    // Unlike the added and deleted handlers, there is no null or parent check here; a null node
    // fails the cast and only marks the process dirty.
    if (auto* line = dynamic_cast<CLimitLine*>(node))
        m_ListSettings.ModifyLimitMargin(oldName, line->sGetName());
    SetDirty(true, false);
}
