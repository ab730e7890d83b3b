#pragma once
// Test doubles for the tree tests: a tree root that answers what the nodes
// pass up (database, views, resource clients), a resource client that
// records what it is told into a shared log, and a view that does the same.

#include "support/ResourceClient.h"
#include "support/TreeNode.h"
#include "support/TreeViewSet.h"
#include "testsupport/RecordingTarget.h"

#include <string>
#include <vector>

using EventLog = std::vector<std::string>;

// A root over BASE (a tree node class) with its own views, clients and database.
template <class BASE> class CTestTreeRoot : public BASE
{
public:
    CTestTreeRoot() : BASE(false) {}

    CDB* pGetDB() const override { return m_pDB; }
    void AddView(CMessageTarget* view) override { m_views.AddView(view); }
    void RemoveView(CMessageTarget* view) override { m_views.RemoveView(view); }
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override
    {
        m_views.MessageAllViews(sender, message, wParam, lParam);
    }
    void AddClient(CResourceClient* client) override { m_clients.push_back(client); }
    void RemoveClient(CResourceClient* client) override { std::erase(m_clients, client); }
    void GetClients(std::vector<CResourceClient*>& clients) const override
    {
        clients.insert(clients.end(), m_clients.begin(), m_clients.end());
    }

    CDB* m_pDB = nullptr;
    CTreeViewSet m_views;
    std::vector<CResourceClient*> m_clients;
};

// A resource client that logs "<tag> <operation> <names>".
class CLoggingClient : public CResourceClient
{
public:
    CLoggingClient(EventLog& log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}

    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override
    {
        Log("added " + Name(parent) + "/" + Name(node));
    }
    void ResourceDeleted(CTreeNode* node) override { Log("deleted " + Name(node)); }
    void ResourceModified(CTreeNode* node) override { Log("modified " + Name(node)); }
    void ResourceRenamed(CTreeNode* node, CString oldName) override
    {
        Log("renamed " + oldName.str() + "->" + Name(node));
    }

private:
    static std::string Name(const CTreeNode* node) { return node ? node->sGetName().str() : "-"; }
    void Log(const std::string& what) { m_log.push_back(m_tag + " " + what); }

    EventLog& m_log;
    std::string m_tag;
};

// A view that decodes the tree-node messages while they are delivered (their
// records live only during the send) and logs "<tag> <message> <names>".
class CLoggingView : public CRecordingTarget
{
public:
    CLoggingView(EventLog& log, std::string tag) : m_log(log), m_tag(std::move(tag))
    {
        SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam)
                   { return Decode(message, wParam, lParam); });
    }

private:
    static std::string Name(const CTreeNode* node) { return node ? node->sGetName().str() : "-"; }
    LRESULT Decode(UINT message, WPARAM wParam, LPARAM lParam)
    {
        std::string text = m_tag + " " + std::to_string(message) + " ";
        switch (message)
        {
        case WM_TREENODE_ADDED:
        case WM_TREENODE_MODIFIED:
        {
            const auto* pair = reinterpret_cast<const TREENODE_PAIR*>(lParam);
            text += Name(pair->first) + "/" + Name(pair->second);
            break;
        }
        case WM_TREENODE_DELETED:
            text += Name(reinterpret_cast<const CTreeNode*>(lParam));
            break;
        case WM_TREENODE_RENAMED:
            text += reinterpret_cast<const CString*>(wParam)->str() + "->" +
                    Name(reinterpret_cast<const CTreeNode*>(lParam));
            break;
        default:
            break;
        }
        m_log.push_back(text);
        return 0;
    }

    EventLog& m_log;
    std::string m_tag;
};

// A view that is also a resource client: as a sender it is left out twice.
class CLoggingViewClient : public CLoggingView, public CLoggingClient
{
public:
    CLoggingViewClient(EventLog& log, const std::string& tag)
        : CLoggingView(log, tag), CLoggingClient(log, tag)
    {
    }
};
