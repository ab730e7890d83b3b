// The add-peaks-to-list process: its settings, its limit-margin entries as
// a client of the test's limit lines, and the run that adds the peaks. The
// report text is in TraceToRostelessReport.cpp.

#include "processes/pekkel/TraceToRosteless.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "support/FreqRange.h"
#include "support/LimitLine.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <memory>
#include <set>

IMPLEMENT_DYNCREATE(CTraceToRosteless, CProcess)

namespace
{
// Text number of the "none" choice. Its loaded text is the default limit line, and in
// PutTraceIntoList it means no limit line is chosen.
constexpr unsigned int IDS_NONE = 1489;

void DebugNote(const char* text)
{
    CString note = text;
    DoExtraDbgMsg(note);
}

// The limit line a resource notice is about: a limit line with a parent.
const CTreeNode* pLimitLineNode(const CTreeNode* node)
{
    // Gives null when the node is not a limit line or has no parent. dynamic_cast of a null node
    // also gives null, so the notices below ignore it.
    return dynamic_cast<const CLimitLine*>(node) && node->pGetParent() ? node : nullptr;
}

// The key under which the margin set finds a limit line's entry.
CLimitMargin MarginKey(const CString& name)
{
    return CLimitMargin(name, false, 0, true);
}

// Signals found but not yet taken over by the signal list are freed when a
// search fails.
struct FoundSignals
{
    // Owning raw pointers filled by FindPeaks. The swap in PutTraceIntoList empties this vector
    // once the signal list takes the signals.
    std::vector<CSignal*> signals;
    ~FoundSignals()
    {
        for (CSignal* signal : signals)
            delete signal;
    }
};
} // namespace

CTraceToRosteless::CTraceToRosteless(bool basePart)
    : CProcess(true), m_strLimitLine(LexLoadString(IDS_NONE))
{
    // The margin entries start from the current test's limit lines; without a session the set
    // starts empty.
    m_pSession = CProcess::pGetSession();
    if (m_pSession)
    {
        std::vector<CLimitMargin> margins;
        m_pSession->GetLimitMargins(margins);
        m_LimitMargins.insert(margins.begin(), margins.end());
    }
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTraceToRosteless::CTraceToRosteless(const CTraceToRosteless& other, bool basePart)
    : CProcess(other, true)
{
    // The copy keeps the same session pointer and takes the trace names and margin entries as they
    // are, without asking the session again.
    CopySettings(other);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTraceToRosteless& CTraceToRosteless::operator=(const CTraceToRosteless& other)
{
    if (this == &other)
        return *this;
    CProcess::operator=(other);
    CopySettings(other);
    return *this;
}

CTraceToRosteless::~CTraceToRosteless() = default;

void CTraceToRosteless::CopySettings(const CTraceToRosteless& other)
{
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    m_dPeakExcursion = other.m_dPeakExcursion;
    m_strLimitLine = other.m_strLimitLine;
    m_bUseMargin = other.m_bUseMargin;
    m_bFirstDisplay = other.m_bFirstDisplay;
    m_pSession = other.m_pSession;
    m_TraceNames = other.m_TraceNames;
    m_LimitMargins = other.m_LimitMargins;
}

CTreeNode* CTraceToRosteless::pClone() const
{
    return new CTraceToRosteless(*this);
}

void CTraceToRosteless::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CProcess::CreateProps(true);
    AddProp("Peak Excursion", &m_dPeakExcursion);
    AddProp("Limit Line", &m_strLimitLine);
    AddProp("Use Margin", &m_bUseMargin);
    AddProp("Traces", static_cast<CPersists*>(&m_TraceNames));
    AddProp("First Display Indicator", &m_bFirstDisplay);
    AddProp("Limit Margin", static_cast<CPersists*>(&m_LimitMargins));
}

void CTraceToRosteless::SetPeakExcursion(double excursion)
{
    bGatedStore(*this, m_dPeakExcursion, excursion);
}

void CTraceToRosteless::SetUseMargin(bool use)
{
    bGatedStore(*this, m_bUseMargin, use);
}

void CTraceToRosteless::SetLimitLine(CString name)
{
    bGatedStore(*this, m_strLimitLine, name);
}

bool CTraceToRosteless::SetTraceNames(const std::vector<CString>& names)
{
    // Equal lists return false before the change gate is asked. std::equal over both ranges also
    // compares lengths, so a shorter list counts as a change.
    if (std::equal(names.begin(), names.end(), m_TraceNames.begin(), m_TraceNames.end()) ||
        bChangeRefused())
        return false;
    m_TraceNames.assign(names.begin(), names.end());
    return true;
}

void CTraceToRosteless::GetTraceNames(std::vector<CString>& names) const
{
    names.assign(m_TraceNames.begin(), m_TraceNames.end());
}

void CTraceToRosteless::AddLimitMargin(const CLimitMargin& margin)
{
    m_LimitMargins.insert(margin);
}

void CTraceToRosteless::RemoveLimitMargin(const CLimitMargin& margin)
{
    // The entry is found through a key built from the name alone, so the given margin's flag and
    // value play no part in which entry is removed.
    m_LimitMargins.erase(MarginKey(margin.sGetName()));
}

void CTraceToRosteless::ModifyLimitMargin(const CString& oldName, const CString& newName)
{
    auto entry = m_LimitMargins.find(MarginKey(oldName));
    if (entry == m_LimitMargins.end())
        return;
    // The entry is rebuilt under the new name with its old flag and margin, then the old entry is
    // erased and the new one inserted.
    const CLimitMargin renamed(newName, entry->bGetUsed(), entry->nGetMargin());
    m_LimitMargins.erase(entry);
    m_LimitMargins.insert(renamed);
}

bool CTraceToRosteless::SetLimitMargin(const std::vector<CLimitMargin>& margins)
{
    const auto same = [](const CLimitMargin& a, const CLimitMargin& b)
    {
        return a.sGetName() == b.sGetName() && a.bGetUsed() == b.bGetUsed() &&
               a.nGetMargin() == b.nGetMargin();
    };
    const std::set<CLimitMargin> wanted(margins.begin(), margins.end());
    // Both sides are compared in set order, so the order of the given list does not matter.
    // Entries A, B given as B, A compare equal, and nothing changes.
    if (std::equal(wanted.begin(), wanted.end(), m_LimitMargins.begin(), m_LimitMargins.end(),
                   same) ||
        bChangeRefused())
        return false;
    // The set is replaced whole, and only after a real change that the gate allowed.
    m_LimitMargins.clear();
    m_LimitMargins.insert(margins.begin(), margins.end());
    return true;
}

void CTraceToRosteless::GetLimitMargin(std::vector<CLimitMargin>& margins)
{
    // The session is looked up afresh on each call, and only entries whose names are current limit
    // lines are appended. margins is not cleared first, and without a session nothing is added.
    m_pSession = CProcess::pGetSession();
    std::vector<CString> names;
    if (m_pSession)
        m_pSession->GetLimitLineNames(names);
    for (const CLimitMargin& margin : m_LimitMargins)
        if (std::find(names.begin(), names.end(), margin.sGetName()) != names.end())
            margins.push_back(margin);
}

int CTraceToRosteless::nGetMargin(const CString& limitName) const
{
    auto entry = m_LimitMargins.find(MarginKey(limitName));
    // A limit line without an entry has margin 0.
    return entry == m_LimitMargins.end() ? 0 : entry->nGetMargin();
}

void CTraceToRosteless::Start()
{
    PutTraceIntoList();
}

CSession* CTraceToRosteless::pGetRunSession()
{
    // An interactive run that was given no test works on the process's own.
    if (bGetInteractive() && m_pSession)
        return m_pSession;
    return CProcess::pGetSession();
}

void CTraceToRosteless::PutTraceIntoList()
{
    // When no limit line is chosen, or the chosen one has no entry, peaks are found with
    // DEFAULT_MARGIN under the stored name.
    CLimitMargin margin(m_strLimitLine, true, DEFAULT_MARGIN, false);
    if (m_strLimitLine != LexLoadString(IDS_NONE))
    {
        auto entry = m_LimitMargins.find(MarginKey(m_strLimitLine));
        if (entry != m_LimitMargins.end())
            margin = *entry;
    }
    CSession* session = pGetRunSession();
    // Returning here, before any search, leaves no signals to free.
    if (!session)
        return;
    std::unique_ptr<CFreqRange> range;
    // A range is built when either end is set. When both are NOFREQ, a null range is passed to
    // FindPeaks.
    if (m_dStartFreq != NOFREQ || m_dStopFreq != NOFREQ)
        range = std::make_unique<CFreqRange>(m_dStartFreq, m_dStopFreq, true);

    FoundSignals found;
    for (const CString& name : m_TraceNames)
    {
        CCompositeTrace* trace = session->pGetCompositeTrace(name);
        DebugNote("PutTraceIntoList: After getting the composite trace from session");
        DebugNote("PutTraceIntoList: Before calling find peaks.");
        // Trace names the session does not know are skipped, and the peaks of all traces gather in
        // one list.
        if (trace)
            trace->FindPeaks(range.get(), found.signals, m_dPeakExcursion, margin, m_bUseMargin);
    }
    DebugNote("PutTraceIntoList: After find peaks, before session->Insert (colsignals)");
    // The signal list owns the signals from here on.
    std::vector<CSignal*> signals;
    // Swapping empties found.signals, so its destructor frees nothing after the hand-over. An
    // exception thrown before this line frees every signal found so far.
    signals.swap(found.signals);
    session->Insert(signals);
}

void CTraceToRosteless::ResourceAdded(CTreeNode*, CTreeNode* node)
{
    // A newly added limit line gets a used entry with DEFAULT_MARGIN.
    if (const CTreeNode* line = pLimitLineNode(node))
        AddLimitMargin(CLimitMargin(line->sGetName(), true, DEFAULT_MARGIN, false));
}

void CTraceToRosteless::ResourceDeleted(CTreeNode* node)
{
    // RemoveLimitMargin builds its own key from the name, so only the name of the key made here
    // matters.
    if (const CTreeNode* line = pLimitLineNode(node))
        RemoveLimitMargin(MarginKey(line->sGetName()));
}

void CTraceToRosteless::ResourceRenamed(CTreeNode* node, CString oldName)
{
    // The entry keeps its flag and margin under the new name. Renaming a name that has no entry
    // changes nothing.
    if (const CTreeNode* line = pLimitLineNode(node))
        ModifyLimitMargin(oldName, line->sGetName());
}
