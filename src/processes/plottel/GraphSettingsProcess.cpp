/*
 * Builds, copies and runs the graph-settings step. Each constructor gives CProcess only its base
 * part and, unless basePart, registers the stored columns here, so a deriving class can do that
 * registration itself instead. Start first asks the run gate whether this caller may change the
 * test, then hands the address of the embedded settings to the main window.
 */
#include "processes/plottel/GraphSettingsProcess.h"

#include "ordovan/RunGate.h"
#include "platform/MessageTarget.h"
#include "toolwell/AppAccess.h"

IMPLEMENT_DYNCREATE(CGraphSettingsProcess, CProcess)

CGraphSettingsProcess::CGraphSettingsProcess(bool basePart) : CProcess(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CGraphSettingsProcess::CGraphSettingsProcess(const CGraphSettingsProcess& other, bool basePart)
    : CProcess(other, true), m_GraphSettings(other.m_GraphSettings)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CGraphSettingsProcess& CGraphSettingsProcess::operator=(const CGraphSettingsProcess& other)
{
    if (this != &other)
    {
        CProcess::operator=(other);
        m_GraphSettings = other.m_GraphSettings;
    }
    return *this;
}

CGraphSettingsProcess::~CGraphSettingsProcess() = default;

CTreeNode* CGraphSettingsProcess::pClone() const
{
    return new CGraphSettingsProcess(*this);
}

void CGraphSettingsProcess::CreateProps(bool force)
{
    // Builds the column list once: with props already present and no force it stops; otherwise the
    // base columns are rebuilt first, so "Graph Settings" follows them.
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Graph Settings", static_cast<CPersists*>(&m_GraphSettings));
}

void CGraphSettingsProcess::Start()
{
    // The settings recolour the test's traces and limit lines: a run's own
    // step applies them, anyone else only while no run holds the test.
    if (const CSession* test = pGetSession();
        test && run_gate::bRefuseChange(*test, CSession::EDIT_TEST))
        return;
    IApplication* app = pGetApp();
    if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
        mainWnd->SendMessage(WM_APPLY_GRAPH_SETTINGS, 0,
                             reinterpret_cast<LPARAM>(&m_GraphSettings));
}
