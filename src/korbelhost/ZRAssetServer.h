#pragma once
// ZRAssetServer: the asset server in the process that uses it. It keeps the
// asset list (read from the asset server's profile file when it is made,
// written back whole after every change; a change that cannot be written
// does not stand), the installed-driver list it enumerates, and the pool of
// live driver objects, one per instrument (CDriverPool: asset names that
// list the same driver, bus interface and address get the same object); it
// makes driver objects from the installed drivers and tells connected sinks
// (IKorbelServerC) of every change of the asset list.
//
// Drivers: an asset names its driver by class id only. The class id is
// looked up among the installed drivers as the store lists them at that
// moment, and the driver is the plug-in of that installed entry's file name
// in the one driver folder given at construction; the file must declare the
// same class id. A path or file name written in an asset record is never
// used, and an installed file name that is not a plain file name is refused,
// so no record can make the server load code from elsewhere.
//
// Locking: one mutex guards the asset list, the installed-driver list and
// the pool. It is held while a pooled driver object is made (so that one
// instrument never gets two), and while the asset list is saved (so that saves
// land in the order of the changes). PingAsset and AMQuerySerialNumber make
// and use their driver object outside it. Sinks are called, and driver
// objects let go, after it is released. Every operation may be called from
// any thread.

#include "korbelhost/AssetList.h"
#include "korbelhost/DriverPool.h"
#include "korbelhost/InstalledAssetList.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelServer.h"
#include "korbelhost/KorbelServerC.h"
#include "korbelhost/SinkList.h"
#include "platform/ProfileStore.h"

#include <memory>
#include <mutex>

class ZRAssetServer final : public IKorbelServer
{
public:
    // driverFolder: the absolute folder of the installed driver plug-ins
    // (with any other folder no driver object is made). The asset list is
    // read from the store of profileKey.
    explicit ZRAssetServer(const CString& driverFolder,
                           const CString& profileKey = profile_keys::ASSET_SERVER);
    ~ZRAssetServer() override;
    ZRAssetServer(const ZRAssetServer&) = delete;
    ZRAssetServer& operator=(const ZRAssetServer&) = delete;

    KSTATUS GetAssetList(ZELMAAssetRole role, CString& AssetNameList) override;
    KSTATUS GetAssetForRole(const CString& AssetName, GUID& AssetCLSID) override;
    KSTATUS GetAssetByName(const CString& AssetName,
                           std::shared_ptr<IKorbelObject>& AssetIU) override;
    KSTATUS ReleaseAssetByName(const CString& AssetName) override;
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

    // The pooled driver object of the named asset's instrument, no use
    // added, to tell which object it is; null when there is no such asset or
    // its instrument is not pooled.
    const IKorbelObject* pPooledObjectOf(const CString& AssetName);

    // The connection point for IKorbelServerC: the server keeps the sink
    // until Unadvise and fills in its cookie (never 0). AS_E_FAIL for a null
    // sink or an unknown cookie.
    KSTATUS Advise(std::shared_ptr<IKorbelServerC> sink, long& cookie);
    KSTATUS Unadvise(long cookie);

private:
    // A new driver object for the asset (see the class comment):
    // AS_E_NODRIVER when none can be made. Needs no lock.
    KSTATUS MakeDriver(const Asset& asset, std::shared_ptr<IKorbelObject>& object) const;
    // The asset's driver object made outside the pool, told its asset, and
    // its IKorbel; AS_E_NOASSET or AS_E_NODRIVER.
    KSTATUS MakeOwnDriver(const CString& name, std::shared_ptr<IKorbelObject>& object,
                          IKorbel*& korbel);
    // Runs change on the asset list under the lock; when it tells that the
    // list changed, saves the list and, after the lock, tells the sinks.
    // When the save fails the list is put back as it was and nobody is
    // told: AS_E_REGISTRY. AS_S_OK otherwise.
    template <class Change> KSTATUS EditList(Change change);

    const CString m_sDriverFolder;
    CProfileStore m_store;

    std::mutex m_mutex;
    CAssetList m_assets;
    CInstalledAssetList m_installed;
    CDriverPool m_pool;
    CSinkList<IKorbelServerC> m_sinks;
};
