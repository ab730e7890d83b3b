// The main window's handling of the messages that concern its graph and
// list views: traces to show, graph and list settings, and the tree nodes
// (signal paths, limit lines) the test's views are told about.

#include "devices/ProxyNode.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "support/TreeNode.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

namespace
{
constexpr unsigned int TYPE_SIGNAL_PATH = 368;
constexpr unsigned int TYPE_LIMIT_LINE = 360;
} // namespace

bool CMainFrame::bOnViewMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CCompositeTraceView* graph = m_pGraphListView ? m_pGraphListView->pGetGraphView() : nullptr;
    switch (message)
    {
    case WM_TREENODE_ADDED:
    case WM_TREENODE_MODIFIED:
        if (lParam)
            OnTreeNodeChange(message, reinterpret_cast<const TREENODE_PAIR*>(lParam)->second);
        break;
    case WM_TREENODE_DELETED:
        OnTreeNodeChange(message, reinterpret_cast<CTreeNode*>(lParam));
        break;
    case WM_TREENODE_RENAMED:
        if (wParam)
            OnTreeNodeChange(message, reinterpret_cast<CTreeNode*>(lParam));
        break;
    case WM_SHOW_TRACE:
    case WM_SHOW_TRACE_SYNC:
        // A posted trace is shown only while the test still holds it; a
        // synchronous sender keeps its trace alive for the call.
        if (auto* trace = reinterpret_cast<CCompositeTrace*>(lParam);
            trace && graph &&
            (message == WM_SHOW_TRACE_SYNC || (pGetSession() && pGetSession()->bHoldsTrace(trace))))
        {
            graph->ShowTrace(trace);
            graph->RefreshTraces();
        }
        break;
    case WM_APPLY_GRAPH_SETTINGS:
        if (lParam && graph)
            graph->SetGraphSettings(*reinterpret_cast<CGraphSettings*>(lParam));
        break;
    case WM_APPLY_LIST_SETTINGS:
        if (CSignalListView* list = pGetSignalListView(); lParam && list)
            list->SetSettings(reinterpret_cast<const CListSettings*>(lParam));
        break;
    case WM_GET_GRAPH_SETTINGS:
        if (lParam && graph)
            graph->GetGraphSettings(*reinterpret_cast<CGraphSettings*>(lParam));
        break;
    default:
        return false;
    }
    return true;
}

void CMainFrame::OnTreeNodeChange(UINT message, CTreeNode* pNode)
{
    if (!pNode)
        return;
    const unsigned int type = pNode->nGetType();
    if (type == TYPE_SIGNAL_PATH)
    {
        FillActivePathCombo();
        return;
    }
    if (type != TYPE_LIMIT_LINE)
        return;
    CTreeNode* resolved = pNode;
    if (auto* link = dynamic_cast<CProxyNode*>(pNode))
        resolved = link->pGetResourceNode(m_pApp ? m_pApp->m_pResources : nullptr);
    auto* line = dynamic_cast<CLimitLine*>(resolved);
    CCompositeTraceView* graph = m_pGraphListView ? m_pGraphListView->pGetGraphView() : nullptr;
    const bool shown =
        line && graph && graph->LocateSubsetInfo(line, CCompositeTraceView::SUBSET_LIMIT, nullptr);
    if (line && graph)
    {
        switch (message)
        {
        case WM_TREENODE_ADDED:
            graph->ShowTrace(line);
            break;
        case WM_TREENODE_DELETED:
            graph->HideTrace(line);
            break;
        default: // modified or renamed: shown again only where it shows
            if (!shown)
                break;
            graph->HideTrace(line);
            graph->ShowTrace(line);
            graph->DataChanged();
            break;
        }
        if (message == WM_TREENODE_ADDED || message == WM_TREENODE_DELETED || shown)
        {
            graph->RefreshTraces();
            CopyGraphSettingsToProcess();
        }
    }
    if (message == WM_TREENODE_DELETED && !line)
        return;
    if (message == WM_TREENODE_DELETED || message == WM_TREENODE_MODIFIED)
        if (CSignalListView* list = pGetSignalListView())
            list->UpdateLimits(line ? line->sGetName() : pNode->sGetName());
}

void CMainFrame::CopyGraphSettingsToProcess()
{
    CSession* test = pGetSession();
    CCompositeTraceView* graph = m_pGraphListView ? m_pGraphListView->pGetGraphView() : nullptr;
    // A save writes the settings it took at its start: nothing rewrites
    // them (and frees what the save noted) while it runs.
    if (!test || !graph || test->bSavingTest())
        return;
    auto* process = dynamic_cast<CGraphSettingsProcess*>(test->pGetInteractiveGraphProcess());
    if (!process)
        return;
    // Only a change of what the process stores marks the test modified:
    // settings applied as they were (a sheet left with OK and nothing
    // changed) take over the colours they give and nothing else.
    CGraphSettings shown;
    graph->GetGraphSettings(shown);
    CGraphSettings& held = process->GetGraphSettings();
    if (!held.bStoresSameAs(shown))
    {
        held = shown;
        return;
    }
    held.m_strTraceColorName = shown.m_strTraceColorName;
    held.m_strLimitColorName = shown.m_strLimitColorName;
    held.m_crTraceColor = shown.m_crTraceColor;
    held.m_crLimitColor = shown.m_crLimitColor;
}
