#pragma once
// CKorbelHostBusService: the asset server object on the session bus. It
// exports com.vosbeck.KorbelHost1 at /KorbelHost and answers each call with
// the server object's result (a u value); ASEvent goes out as a signal after
// every change of the asset list.
//
// Pooled driver objects: a driver object that GetAssetByName hands out is
// exported (CDriverBusObject) at a path of its own, numbered in order of
// making, while clients hold uses of it. The pool keeps one object per
// instrument, so asset names of one instrument reach one path, and with it
// one control and one count. A use belongs to the caller (its unique bus
// name) and to the name it was taken under: only it gives it back
// (ReleaseAssetByName answers AS_E_FAIL to a caller that holds none of the
// name), a client holds the object while it has a use of it under any name,
// and a client that leaves the bus gives back every use it held, loses its
// event cookies and its client references (CServerLifetime) at once.
//
// PingAsset and AMQuerySerialNumber reach the instrument through a driver
// object of their own, beside the pooled one: while another client has the
// control of the asset's instrument they are answered AS_E_INUSE at once and
// reach nothing.
//
// Once the server has begun to end, every call to the server object is
// refused with com.vosbeck.Lifetime1.Error.Quitting, on which a client tries
// again through activation. (Driver objects are held only by clients that
// hold the server, so they meet no ending server.)
//
// Threads: the methods and the departure handler run on the connection's
// event-loop thread. What may take as long as an instrument does runs on
// call threads (CCallThreads) instead, so that it never holds the loop and
// with it every other client: PingAsset and AMQuerySerialNumber each on a
// thread of its own, the driver objects' calls on each holder's call queue
// (CDriverBusObject). Construct before the loop runs; destroy after it has
// stopped (the destructor waits for the call threads). The server object
// and the lifetime outlive the service.

#include "korbelhost/ZRAssetServer.h"
#include "korbelhost/bus/DriverBusObject.h"
#include "korbelhost/bus/DriverEventForwarder.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost_bus/KorbelHost1Adaptor.h"
#include "platform/bus/BusDaemon.h"
#include "platform/bus/CallQueue.h"
#include "platform/bus/CallThreads.h"
#include "platform/bus/ServerLifetime.h"

#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class CKorbelHostBusService : public sdbus::AdaptorInterfaces<com::vosbeck::KorbelHost1_adaptor>
{
public:
    CKorbelHostBusService(sdbus::IConnection& connection, ZRAssetServer& server,
                          CServerLifetime& lifetime);
    ~CKorbelHostBusService();
    CKorbelHostBusService(const CKorbelHostBusService&) = delete;
    CKorbelHostBusService& operator=(const CKorbelHostBusService&) = delete;

private:
    using BusAsset = korbelhost_bus::BusAsset;
    using BusInstalledAsset = korbelhost_bus::BusInstalledAsset;
    class ListSink;

    std::tuple<uint32_t, std::string> GetAssetList(const int32_t& role) override;
    std::tuple<uint32_t, std::string> GetAssetForRole(const std::string& AssetName) override;
    std::tuple<uint32_t, sdbus::ObjectPath, std::vector<std::string>>
    GetAssetByName(const std::string& AssetName) override;
    uint32_t ReleaseAssetByName(const std::string& AssetName) override;
    void PingAsset(sdbus::Result<uint32_t>&& result, std::string AssetName) override;
    std::tuple<uint32_t, BusAsset> AMGetAsset(const int32_t& nAsset) override;
    uint32_t AMSetAsset(const BusAsset& AssetStruct, const std::string& oldName) override;
    uint32_t AMChangeAssetName(const std::string& oldName, const std::string& newName) override;
    uint32_t AMAddNewAsset(const BusAsset& AssetStruct) override;
    uint32_t AMRemoveAsset(const std::string& AssetName) override;
    std::tuple<uint32_t, int32_t, BusInstalledAsset>
    AMGetInstalledAsset(const int32_t& role, const int32_t& nIKorbel) override;
    void AMQuerySerialNumber(sdbus::Result<uint32_t, std::string>&& result,
                             std::string AssetName) override;
    std::tuple<uint32_t, BusAsset> ACMGetInfo(const std::string& AssetName) override;

    // The calling client; throws the quitting error once the server ends.
    std::string Admit() const;
    // Gives back one use of the name that the client holds.
    void ReleaseUse(const std::string& client, const CString& name);
    // Whether a client other than this one has the control of the pooled
    // object of the named asset's instrument.
    bool bControlledByAnother(const std::string& client, const CString& name) const;
    void OnDeparture(const std::string& client);

    sdbus::IConnection& m_connection;
    ZRAssetServer& m_server;
    CServerLifetime& m_lifetime;
    // Outlives the driver objects, whose holders' queues run on it.
    CCallThreads m_calls;
    CDriverEventForwarder m_forwarder;
    std::shared_ptr<ListSink> m_listSink;
    long m_lListCookie = 0;
    // The exported driver objects by the pooled object they export.
    std::map<const IKorbelObject*, std::unique_ptr<CDriverBusObject>> m_exports;
    // A client's uses of one asset name, and the pooled object they reach.
    struct Use
    {
        int count = 0;
        const IKorbelObject* object = nullptr;
    };
    // The uses each client holds, by asset name.
    std::map<std::string, std::map<CString, Use>> m_uses;
    // Each client's call queues by asset name, kept from its first take of
    // the name until it leaves the bus: a client that takes and gives back
    // a driver again and again keeps the runner thread of one queue instead
    // of starting one (which lingers) for every take.
    std::map<std::string, std::map<CString, std::shared_ptr<CCallQueue>>> m_queues;
    unsigned long m_nNextPath = 1;
    CBusDaemon m_daemon;
};
