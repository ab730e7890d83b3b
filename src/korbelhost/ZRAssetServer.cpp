/*
 * Implements the asset server as a mutex-guarded asset list, a pool that hands out one shared
 * driver object per instrument, and a connection point of change sinks. The list is loaded from
 * the profile store at construction. Every edit goes through EditList, which saves the whole list
 * and calls the advised sinks only after a successful save and after the lock is released. Driver
 * objects come from MakeDriver, which re-reads the installed drivers from the store and loads a
 * plug-in only from the fixed driver folder. Pooled objects are made under the lock; PingAsset and
 * AMQuerySerialNumber make a throwaway object outside it.
 */
#include "korbelhost/ZRAssetServer.h"

#include "korbelhost/DriverLibrary.h"

#include <algorithm>

namespace
{
// A file name without any folder part.
bool bIsPlainFileName(const CString& name)
{
    // Refuses an empty name, "." and "..", any '/' and any embedded NUL, so the name cannot leave
    // the driver folder: "ZR-Simulator.so" passes, while "../x.so" and "sub/x.so" do not.
    const std::string& s = name.str();
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
           s.find('\0') == std::string::npos;
}
} // namespace

ZRAssetServer::ZRAssetServer(const CString& driverFolder, const CString& profileKey)
    : m_sDriverFolder(driverFolder), m_store(profileKey)
{
    // A store without assets gives an empty list.
    m_assets.Load(m_store);
}

ZRAssetServer::~ZRAssetServer() = default;

KSTATUS ZRAssetServer::MakeDriver(const Asset& asset, std::shared_ptr<IKorbelObject>& object) const
{
    // The installed drivers as the store lists them now.
    CInstalledAssetList installed;
    // The installed list is loaded afresh on each call rather than taken from m_installed, so this
    // needs no lock and sees the installed entries as they are stored right now.
    installed.Load(m_store);
    std::optional<InstalledAsset> entry = installed.FindClass(asset.DriverID);
    // An unknown class id or a bad file name refuses the asset, and so does an empty or relative
    // driver folder, which refuses every asset alike.
    if (!entry || !bIsPlainFileName(entry->DriverFileName) || m_sDriverFolder.IsEmpty() ||
        m_sDriverFolder[0] != '/')
        return AS_E_NODRIVER;

    CDriverLibrary::LoadError error = CDriverLibrary::LoadError::None;
    // The path is the folder, a slash and the entry's file name: folder /opt/zr and file
    // ZR-Simulator.so give /opt/zr/ZR-Simulator.so.
    std::shared_ptr<CDriverLibrary> library =
        CDriverLibrary::Load(m_sDriverFolder + "/" + entry->DriverFileName, error);
    // The plug-in must declare the class id that the installed entry lists; a file whose declared
    // class id differs is not used.
    if (!library || library->GetClassId() != entry->DriverID)
        return AS_E_NODRIVER;
    object = library->CreateObject();
    return object ? AS_S_OK : AS_E_NODRIVER;
}

template <class Change> KSTATUS ZRAssetServer::EditList(Change change)
{
    std::vector<std::shared_ptr<IKorbelServerC>> sinks;
    {
        std::lock_guard lock(m_mutex);
        // A copy of the list before the change, put back when the save fails.
        CAssetList former = m_assets;
        // A change that reports no change ends here with success: nothing is saved and no sink is
        // told. Only AMRemoveAsset's change can report so.
        if (!change())
            return AS_S_OK;
        // A change that cannot be stored does not stand: the list stays as
        // the store holds it, and nobody is told of a change.
        const KSTATUS saved = m_assets.Save(m_store);
        if (saved != AS_S_OK)
        {
            m_assets = std::move(former);
            return saved;
        }
        // The sinks are copied under the lock and called after it is released. A sink may
        // therefore call back into the server, and a sink that unadvises meanwhile is still called
        // this once.
        sinks = m_sinks.All();
    }
    for (const std::shared_ptr<IKorbelServerC>& sink : sinks)
        sink->ASEvent(0);
    return AS_S_OK;
}

KSTATUS ZRAssetServer::GetAssetList(ZELMAAssetRole role, CString& AssetNameList)
{
    std::lock_guard lock(m_mutex);
    AssetNameList = m_assets.NamesOfRole(role);
    return AS_S_OK;
}

KSTATUS ZRAssetServer::GetAssetForRole(const CString& AssetName, GUID& AssetCLSID)
{
    std::lock_guard lock(m_mutex);
    std::optional<Asset> asset = m_assets.Find(AssetName);
    if (!asset)
        return AS_E_NOASSET;
    AssetCLSID = asset->DriverID;
    return AS_S_OK;
}

KSTATUS ZRAssetServer::GetAssetByName(const CString& AssetName,
                                      std::shared_ptr<IKorbelObject>& AssetIU)
{
    // Declared before the lock guard, so it is destroyed after the guard: an unusable driver
    // object is let go without the lock held.
    std::shared_ptr<IKorbelObject> unusable; // let go after the lock
    std::lock_guard lock(m_mutex);
    // A pool entry found under this very name is handed out first, before the asset list is
    // consulted.
    if (std::shared_ptr<IKorbelObject> pooled = m_pool.UseByName(AssetName))
    {
        AssetIU = std::move(pooled);
        return AS_S_OK;
    }
    std::optional<Asset> asset = m_assets.Find(AssetName);
    if (!asset)
        return AS_E_NOASSET;
    // Another name of the same instrument shares its object.
    if (std::shared_ptr<IKorbelObject> pooled = m_pool.Use(*asset))
    {
        AssetIU = std::move(pooled);
        return AS_S_OK;
    }
    std::shared_ptr<IKorbelObject> object;
    // Any failure to make the driver is answered here as AS_E_FAIL, where MakeOwnDriver answers
    // AS_E_NODRIVER.
    if (MakeDriver(*asset, object) != AS_S_OK)
        return AS_E_FAIL;
    IKorbel* korbel = QueryKorbelInterface<IKorbel>(*object);
    if (!korbel)
    {
        unusable = std::move(object);
        return AS_E_FAIL;
    }
    // The object is told its asset's name before it enters the pool and reaches the caller; the
    // status of that call is not looked at.
    korbel->SystemControl(asset->Name);
    m_pool.Add(*asset, object);
    AssetIU = std::move(object);
    return AS_S_OK;
}

KSTATUS ZRAssetServer::ReleaseAssetByName(const CString& AssetName)
{
    std::shared_ptr<IKorbelObject> released; // let go after the lock
    std::lock_guard lock(m_mutex);
    return m_pool.Release(AssetName, released) ? AS_S_OK : AS_E_FAIL;
}

const IKorbelObject* ZRAssetServer::pPooledObjectOf(const CString& AssetName)
{
    std::lock_guard lock(m_mutex);
    std::optional<Asset> asset = m_assets.Find(AssetName);
    // No use is added, so the pointer names the object only while the pool keeps it.
    return asset ? m_pool.Find(*asset).get() : nullptr;
}

KSTATUS ZRAssetServer::MakeOwnDriver(const CString& name, std::shared_ptr<IKorbelObject>& object,
                                     IKorbel*& korbel)
{
    std::optional<Asset> asset;
    {
        // Only the lookup is locked. Loading the plug-in and telling the driver its name happen
        // outside the lock, so they do not hold up the other operations.
        std::lock_guard lock(m_mutex);
        asset = m_assets.Find(name);
    }
    if (!asset)
        return AS_E_NOASSET;
    if (MakeDriver(*asset, object) != AS_S_OK)
        return AS_E_NODRIVER;
    korbel = QueryKorbelInterface<IKorbel>(*object);
    if (!korbel)
        return AS_E_NODRIVER;
    korbel->SystemControl(asset->Name);
    return AS_S_OK;
}

KSTATUS ZRAssetServer::PingAsset(const CString& AssetName)
{
    std::shared_ptr<IKorbelObject> object;
    IKorbel* korbel = nullptr;
    // The object belongs to this call, is not pooled, and is let go when this returns.
    KSTATUS status = MakeOwnDriver(AssetName, object, korbel);
    if (status != AS_S_OK)
        return status;
    // Either driver success value counts as an answer; any other status becomes AS_E_PINGFAILED.
    return bDriverSucceeded(korbel->Ping(0)) ? AS_S_OK : AS_E_PINGFAILED;
}

KSTATUS ZRAssetServer::AMQuerySerialNumber(const CString& AssetName, CString& SerialNumber)
{
    std::shared_ptr<IKorbelObject> object;
    IKorbel* korbel = nullptr;
    KSTATUS status = MakeOwnDriver(AssetName, object, korbel);
    if (status != AS_S_OK)
        return status;
    // Read into a local so that SerialNumber stays untouched when the driver fails.
    CString serial;
    if (!bDriverSucceeded(korbel->GetSerialNumber(serial)))
        return AS_E_FAIL;
    SerialNumber = serial;
    return AS_S_OK;
}

KSTATUS ZRAssetServer::AMGetAsset(int nAsset, Asset& AssetStruct)
{
    std::lock_guard lock(m_mutex);
    // A position past the end gives AS_S_NOMORE, a success value, which ends an enumeration.
    std::optional<Asset> asset = m_assets.At(nAsset);
    if (!asset)
        return AS_S_NOMORE;
    AssetStruct = *asset;
    return AS_S_OK;
}

KSTATUS ZRAssetServer::AMSetAsset(const Asset& AssetStruct, const CString& oldName)
{
    return EditList(
        [&]
        {
            m_assets.Set(AssetStruct, oldName);
            return true;
        });
}

KSTATUS ZRAssetServer::AMChangeAssetName(const CString& oldName, const CString& newName)
{
    // Saved and announced also when no asset had the name.
    return EditList(
        [&]
        {
            m_assets.Rename(oldName, newName);
            return true;
        });
}

KSTATUS ZRAssetServer::AMAddNewAsset(const Asset& AssetStruct)
{
    return EditList(
        [&]
        {
            m_assets.Add(AssetStruct);
            return true;
        });
}

KSTATUS ZRAssetServer::AMRemoveAsset(const CString& AssetName)
{
    return EditList([&] { return m_assets.Remove(AssetName); });
}

KSTATUS ZRAssetServer::AMGetInstalledAsset(ZELMAAssetRole role, int& nIKorbel,
                                           InstalledAsset& IAStruct)
{
    std::lock_guard lock(m_mutex);
    // Position 0 reloads the installed list from the store, so an enumeration that starts at 0
    // sees the store as it is then. Later positions read the list loaded at that start.
    if (nIKorbel == 0)
        m_installed.Load(m_store);
    std::optional<InstalledAsset> entry = m_installed.Next(role, nIKorbel);
    if (!entry)
        return AS_S_NOMORE;
    IAStruct = *entry;
    // The three baseband-source fields of the copy are always reported as 0, whatever the store
    // holds.
    IAStruct.NoBasebandSource = IAStruct.InternalBasebandSource = IAStruct.ExternalBasebandSource =
        0;
    return AS_S_OK;
}

KSTATUS ZRAssetServer::ACMGetInfo(const CString& AssetName, Asset& AssetStruct)
{
    std::lock_guard lock(m_mutex);
    std::optional<Asset> asset = m_assets.Find(AssetName);
    if (!asset)
        return AS_E_NOASSET;
    AssetStruct = *asset;
    return AS_S_OK;
}

KSTATUS ZRAssetServer::Advise(std::shared_ptr<IKorbelServerC> sink, long& cookie)
{
    // A null sink is refused before the lock is taken, and no cookie is filled in.
    if (!sink)
        return AS_E_FAIL;
    std::lock_guard lock(m_mutex);
    cookie = m_sinks.Add(std::move(sink));
    return AS_S_OK;
}

KSTATUS ZRAssetServer::Unadvise(long cookie)
{
    // Declared before the guard, so the removed sink is let go after the lock is released.
    std::shared_ptr<IKorbelServerC> sink; // let go after the lock
    std::lock_guard lock(m_mutex);
    sink = m_sinks.Remove(cookie);
    return sink ? AS_S_OK : AS_E_FAIL;
}
