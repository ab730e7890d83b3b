#pragma once
// A server that does not answer: an asset server for tests that forwards to
// the test's own server, except that the driver objects it hands out hold
// every Advise (the connect handshake's call to the server) until the test
// lets them answer. It counts the sinks its drivers hold and tells when an
// Advise has come in. Any thread.

#include "korbelhost/KorbelServer.h"
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string_view>

// A driver object of the test's server whose Advise does not return until
// the test lets it (a server that does not answer); it counts the sinks it
// holds.
class CUnansweringDriver : public IKorbelObject
{
public:
    CUnansweringDriver(std::shared_ptr<IKorbelObject> inner, std::shared_future<void> answer,
                       std::atomic<int>& advised, CEvent& entered)
        : m_inner(std::move(inner)), m_answer(std::move(answer)), m_advised(advised),
          m_entered(entered)
    {
    }
    void* QueryInterface(std::string_view iid) override { return m_inner->QueryInterface(iid); }
    KSTATUS Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie) override
    {
        m_entered.Set();
        m_answer.wait_for(std::chrono::seconds(60));
        const KSTATUS status = m_inner->Advise(std::move(sink), cookie);
        m_advised += bDriverSucceeded(status);
        return status;
    }
    KSTATUS Unadvise(long cookie) override
    {
        const KSTATUS status = m_inner->Unadvise(cookie);
        m_advised -= bDriverSucceeded(status);
        return status;
    }

private:
    std::shared_ptr<IKorbelObject> m_inner;
    std::shared_future<void> m_answer;
    std::atomic<int>& m_advised;
    CEvent& m_entered;
};

// The test's asset server, handing out unanswering drivers.
class CUnansweringServer : public IKorbelServer
{
public:
    explicit CUnansweringServer(IKorbelServer& server) : m_server(server) {}
    KSTATUS GetAssetByName(const CString& name, std::shared_ptr<IKorbelObject>& object) override
    {
        std::shared_ptr<IKorbelObject> inner;
        const KSTATUS status = m_server.GetAssetByName(name, inner);
        if (inner)
            object = std::make_shared<CUnansweringDriver>(inner, m_answer, m_nAdvised, m_entered);
        return status;
    }
    // The drivers answer from now on.
    void Answer() { m_answered.set_value(); }
    CEvent m_entered{false, false};
    std::atomic<int> m_nAdvised{0};

    KSTATUS GetAssetList(ZELMAAssetRole role, CString& names) override
    {
        return m_server.GetAssetList(role, names);
    }
    KSTATUS GetAssetForRole(const CString& name, GUID& id) override
    {
        return m_server.GetAssetForRole(name, id);
    }
    KSTATUS ReleaseAssetByName(const CString& name) override
    {
        return m_server.ReleaseAssetByName(name);
    }
    KSTATUS PingAsset(const CString& name) override { return m_server.PingAsset(name); }
    KSTATUS AMGetAsset(int n, Asset& asset) override { return m_server.AMGetAsset(n, asset); }
    KSTATUS AMSetAsset(const Asset& asset, const CString& name) override
    {
        return m_server.AMSetAsset(asset, name);
    }
    KSTATUS AMChangeAssetName(const CString& from, const CString& to) override
    {
        return m_server.AMChangeAssetName(from, to);
    }
    KSTATUS AMAddNewAsset(const Asset& asset) override { return m_server.AMAddNewAsset(asset); }
    KSTATUS AMRemoveAsset(const CString& name) override { return m_server.AMRemoveAsset(name); }
    KSTATUS AMGetInstalledAsset(ZELMAAssetRole role, int& n, InstalledAsset& asset) override
    {
        return m_server.AMGetInstalledAsset(role, n, asset);
    }
    KSTATUS AMQuerySerialNumber(const CString& name, CString& number) override
    {
        return m_server.AMQuerySerialNumber(name, number);
    }
    KSTATUS ACMGetInfo(const CString& name, Asset& asset) override
    {
        return m_server.ACMGetInfo(name, asset);
    }

private:
    IKorbelServer& m_server;
    std::promise<void> m_answered;
    std::shared_future<void> m_answer = m_answered.get_future().share();
};
