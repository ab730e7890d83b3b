/*
 * Builds, copies and runs the trace-math step. Constructors give CProcess only its base part and
 * register the stored columns here unless basePart; CopySettings is where both copy paths take the
 * settings from. Start works through up to three independent steps, each refining its target name
 * against the test, asking the test to make the trace, and posting the trace when the test then
 * holds one under that name.
 */
#include "processes/plottel/TraceMathProcess.h"

#include "ordovan/Session.h"
#include "platform/MessageTarget.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTraceMathProcess, CProcess)

CTraceMathProcess::CTraceMathProcess(bool basePart) : CProcess(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTraceMathProcess::CTraceMathProcess(const CTraceMathProcess& other, bool basePart)
    : CProcess(other, true)
{
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTraceMathProcess& CTraceMathProcess::operator=(const CTraceMathProcess& other)
{
    if (this != &other)
        CopySettings(other);
    return *this;
}

CTraceMathProcess::~CTraceMathProcess() = default;

void CTraceMathProcess::CopySettings(const CTraceMathProcess& other)
{
    m_bCreateDiffTrace = other.m_bCreateDiffTrace;
    m_bCreateMaxTrace = other.m_bCreateMaxTrace;
    m_bCreateMinTrace = other.m_bCreateMinTrace;
    m_strDiffTraceName = other.m_strDiffTraceName;
    m_strMaxTraceName = other.m_strMaxTraceName;
    m_strMinTraceName = other.m_strMinTraceName;
    m_strTraceAName = other.m_strTraceAName;
    m_strTraceBName = other.m_strTraceBName;
    m_crMaxTraceColor = other.m_crMaxTraceColor;
    m_crMinTraceColor = other.m_crMinTraceColor;
    m_crDiffTraceColor = other.m_crDiffTraceColor;
    SetCollection(other.m_MinMaxTraceNames, m_MinMaxTraceNames);
}

CTreeNode* CTraceMathProcess::pClone() const
{
    return new CTraceMathProcess(*this);
}

void CTraceMathProcess::CreateProps(bool force)
{
    // Column order is the stored order: the base columns first (forced rebuild), then these nine;
    // a process that already has props is left alone unless force.
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Create Diff Trace", &m_bCreateDiffTrace);
    AddProp("Create Max Trace", &m_bCreateMaxTrace);
    AddProp("Create Min Trace", &m_bCreateMinTrace);
    AddProp("Diff Trace Name", &m_strDiffTraceName);
    AddProp("Max Trace Name", &m_strMaxTraceName);
    AddProp("Min Trace Name", &m_strMinTraceName);
    AddProp("Trace A Name", &m_strTraceAName);
    AddProp("Trace B Name", &m_strTraceBName);
    AddProp("Min Max Trace Names", static_cast<CPersists*>(&m_MinMaxTraceNames));
}

void CTraceMathProcess::SetCollection(const CNameVector& source, CNameVector& target)
{
    // Copying a list onto itself would clear it before reading it, so that case returns at once.
    if (&source == &target)
        return;
    target.clear();
    for (const CString& name : source)
        target.push_back(name);
}

void CTraceMathProcess::SetMinMaxTraceNames(const CNameVector& names)
{
    // The four-iterator std::equal is true only for lists of the same length with equal entries in
    // order, so a list that only grew or shrank counts as a change; an unchanged list, or a change
    // the gate refuses, leaves the member as it is.
    if (std::equal(names.begin(), names.end(), m_MinMaxTraceNames.begin(),
                   m_MinMaxTraceNames.end()) ||
        bChangeRefused())
        return;
    SetCollection(names, m_MinMaxTraceNames);
}

void CTraceMathProcess::GetMinMaxTraceNames(CNameVector& names) const
{
    SetCollection(m_MinMaxTraceNames, names);
}

bool CTraceMathProcess::RefineTraceName(CString& name, unsigned int suffix)
{
    CSession* test = pGetSession();
    if (!test)
        return false;
    // A string that fails to load leaves the tail a single blank. Example: "Scan", with "Scan" and
    // "Scan - Max" already in the test, becomes "Scan - Max", still taken, then "Scan - Max -
    // Max", and true is returned.
    const CString tail = " " + resource_strings::Load(suffix).value_or(CString());
    bool changed = false;
    while (test->pGetCompositeTrace(name))
    {
        name += tail;
        changed = true;
    }
    return changed;
}

void CTraceMathProcess::PostShowTrace(CCompositeTrace* trace)
{
    IApplication* app = pGetApp();
    if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
        mainWnd->PostMessage(WM_SHOW_TRACE, 0, reinterpret_cast<LPARAM>(trace));
}

void CTraceMathProcess::CreateHoldTrace(CSession& test, CString& name, unsigned int suffix,
                                        unsigned long colour, TRACETYPE type)
{
    RefineTraceName(name, suffix);
    // The test builds the hold trace from the current list; the name is looked up again
    // afterwards, so only a trace the test actually holds is posted.
    test.CreateMaxMinHoldComposite(m_MinMaxTraceNames, name, colour, type);
    if (CCompositeTrace* trace = test.pGetCompositeTrace(name))
        PostShowTrace(trace);
}

void CTraceMathProcess::Start()
{
    CSession* test = pGetSession();
    if (!test)
        return;
    if (m_bCreateMaxTrace)
        CreateHoldTrace(*test, m_strMaxTraceName, IDS_MAX_SUFFIX, m_crMaxTraceColor, TRACETYPE_MAX);
    if (m_bCreateMinTrace)
        CreateHoldTrace(*test, m_strMinTraceName, IDS_MIN_SUFFIX, m_crMinTraceColor, TRACETYPE_MIN);
    if (!m_bCreateDiffTrace)
        return;
    CCompositeTrace* a = test->pGetCompositeTrace(m_strTraceAName);
    CCompositeTrace* b = test->pGetCompositeTrace(m_strTraceBName);
    // Both A and B must be present; otherwise no difference trace is made and its name is not
    // refined.
    if (!a || !b)
        return;
    RefineTraceName(m_strDiffTraceName, IDS_DIFF_SUFFIX);
    test->CreateAminusBComposite(*a, *b, m_strDiffTraceName, m_crDiffTraceColor);
    if (CCompositeTrace* trace = test->pGetCompositeTrace(m_strDiffTraceName))
        PostShowTrace(trace);
}
