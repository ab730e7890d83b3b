#pragma once
// CKorbelServerProxy: the asset server program reached over the session bus
// (KorbelHost1.xml), behind the same IKorbelServer as the server object in
// the process, so that devices and processes need not know where it runs.
//
// One proxy serves the whole process (Shared): it holds a link to one server
// instance (CKorbelHostLink, which holds a client reference on it), and every
// driver object it hands out (CKorbelObjectProxy) holds that link too, so
// the server lives while the process uses it and may end once it no longer
// does. A call that meets a server that is ending or gone is tried once more
// through a new link (which starts a new server through activation), and a
// link that has seen its server leave the bus is replaced before the next
// call; a call that still cannot reach a server answers AS_E_NOSERVER. The
// server's statuses come back unchanged.
//
// Locking: one mutex over the current link, never held across a call on it
// (only while a new link is made). Any thread may call, several at a time.

#include "korbelhost/KorbelServer.h"
#include "korbelhost/bus/KorbelHostLink.h"

#include <memory>
#include <mutex>

class CKorbelServerProxy final : public IKorbelServer
{
public:
    // The process's proxy, made (and the server reached) when none lives;
    // null when no server can be reached.
    static std::shared_ptr<CKorbelServerProxy> Shared();

    CKorbelServerProxy() = default;
    CKorbelServerProxy(const CKorbelServerProxy&) = delete;
    CKorbelServerProxy& operator=(const CKorbelServerProxy&) = delete;

    // The unique bus names of the server instance held and of this client
    // on that link; "" when no link is held.
    std::string ServerName();
    std::string ClientName();

    KSTATUS GetAssetList(ZELMAAssetRole role, CString& AssetNameList) override;
    KSTATUS GetAssetForRole(const CString& AssetName, GUID& AssetCLSID) override;
    KSTATUS GetAssetByName(const CString& AssetName,
                           std::shared_ptr<IKorbelObject>& AssetIU) override;
    KSTATUS ReleaseAssetByName(const CString& AssetName) override;
    // Sent over the current link without waiting; nothing when the link's
    // server has gone (it holds no use any more) or there is no link.
    void ReleaseAssetSoon(const CString& AssetName) override;
    KSTATUS PingAsset(const CString& AssetName) override;
    KSTATUS AMGetAsset(int nAsset, Asset& AssetStruct) override;
    KSTATUS AMSetAsset(const Asset& AssetStruct, const CString& oldName) override;
    KSTATUS AMChangeAssetName(const CString& oldName, const CString& newName) override;
    KSTATUS AMAddNewAsset(const Asset& AssetStruct) override;
    KSTATUS AMRemoveAsset(const CString& AssetName) override;
    KSTATUS AMGetInstalledAsset(ZELMAAssetRole role, int& nIKorbel,
                                InstalledAsset& IAStruct) override;
    KSTATUS AMQuerySerialNumber(const CString& AssetName, CString& SerialNumber) override;
    KSTATUS ACMGetInfo(const CString& AssetName, Asset& AssetStruct) override;

private:
    // The current link, made when there is none; null when none can be.
    std::shared_ptr<CKorbelHostLink> Link();
    // Drops the link when it is still the current one.
    void Forget(const std::shared_ptr<CKorbelHostLink>& link);
    // Runs call(link) against the current link, once more through a new one
    // when the server has gone; AS_E_NOSERVER when it cannot be reached.
    template <class Call> KSTATUS OverTheBus(Call call);

    std::mutex m_mutex;
    std::shared_ptr<CKorbelHostLink> m_link;
};
