/*
 * Runs the bands of a measurement process. Start asks pGetBandSource which process's sub-nodes to
 * run, and RunBands walks them: it measures bands between taking and giving back resources, and
 * starts nested processes. If anything throws, Start gives the resources back and rethrows.
 * AddRunPaths follows the same choice of source and the same fallback path, but measures nothing.
 * AddSubNode reshapes a band from the default band, while AddSubNodeAsIs skips that step.
 */
#include "ordovan/MeasurementProcess.h"

#include "ordovan/ActivePath.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "persist/Exception.h"
#include "platform/ResourceStrings.h"

IMPLEMENT_DYNAMIC(CMeasurementProcess, CProcess)

namespace
{
// "Executing %1" for that name.
CString sExecuting(const CString& name)
{
    // Replaces "%1" in the loaded string with the name, falling back to the built-in text when
    // loading fails; for example, band "B1" gives "Executing B1".
    CString text =
        resource_strings::Load(CSession::IDS_EXECUTING).value_or(CString("Executing %1"));
    text.Replace("%1", name);
    return text;
}
} // namespace

void CMeasurementProcess::Init(bool basePart)
{
    // The CProcess base is built as a base part, so persistence and properties are set up only
    // here, and only when this object is not itself a base part.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CMeasurementProcess::CMeasurementProcess(bool basePart) : CProcess(true)
{
    Init(basePart);
}

CMeasurementProcess::CMeasurementProcess(UINT type, const CString& name, bool enabled,
                                         const CString& description, bool basePart)
    : CProcess(true), m_strDescription(description)
{
    Init(basePart);
    SetType(type);
    SetName(name);
    Enable(enabled);
}

CMeasurementProcess::CMeasurementProcess(const CProcess& other, const CString& description,
                                         bool basePart)
    : CProcess(other, true), m_strDescription(description)
{
    Init(basePart);
}

CMeasurementProcess::CMeasurementProcess(const CMeasurementProcess& other, bool basePart)
    : CProcess(other, true), m_strDescription(other.m_strDescription),
      m_strDefaultProcess(other.m_strDefaultProcess), m_defaultBand(other.m_defaultBand)
{
    Init(basePart);
}

CMeasurementProcess& CMeasurementProcess::operator=(const CMeasurementProcess& other)
{
    if (this == &other)
        return *this;
    CProcess::operator=(other);
    m_pCurrentNode = other.m_pCurrentNode;
    m_defaultBand = other.m_defaultBand;
    m_strDescription = other.m_strDescription;
    m_strDefaultProcess = other.m_strDefaultProcess;
    return *this;
}

CMeasurementProcess::~CMeasurementProcess() = default;

void CMeasurementProcess::CreateProps(bool force)
{
    // Unless forced, properties are created once. The base's are added first, forced, so
    // "Interactive" is stored before the three added here.
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Description", &m_strDescription);
    AddProp("Default Process", &m_strDefaultProcess);
    AddProp("Default Band", static_cast<CPersists*>(&m_defaultBand));
}

void CMeasurementProcess::SetDescription(const CString& description)
{
    // The gate is asked only for a real change, so storing the same text passes even while the
    // gate refuses changes.
    if (m_strDescription != description && !bChangeRefused())
    {
        m_strDescription = description;
        SetDirty(true, false);
    }
}

void CMeasurementProcess::SetDefaultProcess(const CString& name)
{
    if (m_strDefaultProcess != name && !bChangeRefused())
    {
        m_strDefaultProcess = name;
        SetDirty(true, false);
    }
}

bool CMeasurementProcess::bCanAddSubNode(CTreeNode* node)
{
    return dynamic_cast<CProcess*>(node) || dynamic_cast<CBand*>(node);
}

bool CMeasurementProcess::AddSubNode(CTreeNode* node, CTreeNode* before)
{
    // A null node bypasses the gate and goes straight to CFolder::AddSubNode.
    if (node && bChangeRefused())
        return false;
    // Only bands are reshaped; a nested process is added as it is.
    if (CBand* band = dynamic_cast<CBand*>(node))
        MakeNewBand(*band);
    return CFolder::AddSubNode(node, before);
}

bool CMeasurementProcess::AddSubNodeAsIs(CTreeNode* node, CTreeNode* before)
{
    return CFolder::AddSubNode(node, before);
}

void CMeasurementProcess::MakeNewBand(CBand& band) const
{
    const CString name = band.sGetName();
    // The whole band is overwritten, so only its name survives; a band "Low" becomes a copy of the
    // default band named "Low".
    band = m_defaultBand;
    band.SetName(name);
}

CMeasurementProcess* CMeasurementProcess::pGetBandSource()
{
    // Stays with this process unless the run is interactive, a default process is named, the
    // parent is a sequence and the named sub-node is a measurement process.
    if (!bGetInteractive() || m_strDefaultProcess.IsEmpty())
        return this;
    CSequence* sequence = dynamic_cast<CSequence*>(pGetParent());
    if (!sequence)
        return this;
    auto* other =
        dynamic_cast<CMeasurementProcess*>(sequence->pGetSubNode(m_strDefaultProcess, 0, 0));
    return other ? other : this;
}

void CMeasurementProcess::Start()
{
    try
    {
        RunBands(pGetBandSource());
    }
    catch (
        ...) // a stop request or a failure: the resources go back, the exception passes unchanged
    {
        ReleaseResources();
        throw;
    }
    // Reached only on normal completion; after an exception the last node run stays current.
    m_pCurrentNode = nullptr;
}

void CMeasurementProcess::AddRunPaths(std::vector<CString>& paths)
{
    CMeasurementProcess* source = pGetBandSource();
    NODEPOS pos;
    CTreeNode* node = source->pGetFirstSubNode(pos);
    if (!node)
    {
        const CTreeNode* path = active_path::pGet(pGetSession());
        // Same fallback RunBands uses when the source has no sub-nodes: the active path's name,
        // else the default band's path.
        paths.push_back(path ? path->sGetName() : m_defaultBand.sGetPath());
        return;
    }
    for (; node; node = source->pGetNextSubNode(pos))
    {
        // Disabled sub-nodes add nothing; a nested process recurses with its own band source.
        if (!node->bIsEnabled())
            continue;
        if (const auto* band = dynamic_cast<const CBand*>(node))
            paths.push_back(band->sGetPath());
        else if (auto* nested = dynamic_cast<CMeasurementProcess*>(node))
            nested->AddRunPaths(paths);
    }
}

void CMeasurementProcess::RunBands(CMeasurementProcess* source)
{
    // A single copy is reused for every interactive band, overwritten from the stored band each
    // time.
    CBand interactiveBand;
    NODEPOS pos;
    m_pCurrentNode = source->pGetFirstSubNode(pos);

    if (!m_pCurrentNode)
    {
        // The default band's own path is replaced by the active path's name before it is measured.
        if (CTreeNode* path = active_path::pGet(pGetSession()))
            m_defaultBand.SetPath(path->sGetName());
        // Points at the default band so pGetCurrentNode shows it while it is measured.
        m_pCurrentNode = &m_defaultBand;
        if (!bGetResources())
            throw CUserException();
        MeasureBand(&m_defaultBand);
        ReleaseResources();
        return;
    }

    while (m_pCurrentNode)
    {
        if (m_pCurrentNode->bIsEnabled())
        {
            if (CBand* band = dynamic_cast<CBand*>(m_pCurrentNode))
            {
                const CString text = sExecuting(band->sGetName());
                ShowStatus(&text, -1.0, CTestStatus::PROGRESS);
                CBand* toMeasure = band;
                if (bGetInteractive())
                {
                    interactiveBand = *band;
                    ApplyInteractiveBand(interactiveBand, m_defaultBand);
                    toMeasure = &interactiveBand;
                }
                if (!bGetResources())
                    throw CUserException();
                MeasureBand(toMeasure);
                ReleaseResources();
            }
            else if (CProcess* process = dynamic_cast<CProcess*>(m_pCurrentNode))
            {
                const CString text = sExecuting(process->sGetName());
                ShowStatus(&text, 0.0, CTestStatus::PROGRESS);
                // No resources are taken here; the nested process handles its own inside Start.
                process->Start();
            }
        }
        // Advances before CheckEvents, so a pause or stop is honoured after every sub-node,
        // disabled ones included.
        m_pCurrentNode = source->pGetNextSubNode(pos);
        CheckEvents(true, true);
    }
}
