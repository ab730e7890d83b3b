#pragma once
// IKorbelServer: the asset server as its clients see it. It names the assets
// (instruments known by name), hands out live driver objects pooled by asset
// name, pings an instrument and reads its serial number through a driver
// object of its own, lets a client read and edit the asset list, and
// enumerates the installed drivers of a role.
//
// Operations in interface order, with the statuses each returns (see
// KorbelStatus.h). Records go in and out as copies. The asset list edits
// (AMSetAsset, AMChangeAssetName, AMAddNewAsset, a removing AMRemoveAsset)
// save the list; a change whose save fails answers AS_E_REGISTRY and leaves
// the list as it was (in the store and in the server).
//
// Ownership: a driver object from GetAssetByName is shared; the client's
// reference is its own to drop, and the server's pool keeps its own until
// every use was given back with ReleaseAssetByName.
//
// Every operation may be called from any thread.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <memory>

class IKorbelServer
{
public:
    virtual ~IKorbelServer() = default;

    // The names of the assets whose role shares a bit with the mask, in list
    // order, each followed by "\n". AS_S_OK.
    virtual KSTATUS GetAssetList(ZELMAAssetRole role, CString& AssetNameList) = 0;
    // The driver class id of the named asset; AS_E_NOASSET.
    virtual KSTATUS GetAssetForRole(const CString& AssetName, GUID& AssetCLSID) = 0;
    // The pooled driver object of the asset, one use more; AS_E_NOASSET, or
    // AS_E_FAIL when no driver object could be made.
    virtual KSTATUS GetAssetByName(const CString& AssetName,
                                   std::shared_ptr<IKorbelObject>& AssetIU) = 0;
    // Gives back one use of the pooled driver object; AS_E_FAIL when none of
    // that name is pooled.
    virtual KSTATUS ReleaseAssetByName(const CString& AssetName) = 0;
    // Gives back one use as ReleaseAssetByName does, for a caller that
    // needs no answer: a server in another process is not waited for (it
    // gives the use back before this caller's next call), and one that has
    // ended is not reached for again.
    virtual void ReleaseAssetSoon(const CString& AssetName) { ReleaseAssetByName(AssetName); }
    // Whether the instrument answers; AS_E_NOASSET, AS_E_NODRIVER,
    // AS_E_PINGFAILED.
    virtual KSTATUS PingAsset(const CString& AssetName) = 0;
    // The asset at a 0-based index; AS_S_NOMORE past the end.
    virtual KSTATUS AMGetAsset(int nAsset, Asset& AssetStruct) = 0;
    // Replaces the first asset named oldName by the record, or appends it.
    virtual KSTATUS AMSetAsset(const Asset& AssetStruct, const CString& oldName) = 0;
    // Renames the first asset of oldName (saved and announced also when
    // there is none).
    virtual KSTATUS AMChangeAssetName(const CString& oldName, const CString& newName) = 0;
    // Appends the record under a name made unique.
    virtual KSTATUS AMAddNewAsset(const Asset& AssetStruct) = 0;
    // Removes the first asset of the name; saved and announced only when one
    // was removed.
    virtual KSTATUS AMRemoveAsset(const CString& AssetName) = 0;
    // The first installed driver of the role at or after the index nIKorbel,
    // which is left at the found entry; index 0 reads the installed drivers
    // again first. AS_S_NOMORE when none is left.
    virtual KSTATUS AMGetInstalledAsset(ZELMAAssetRole role, int& nIKorbel,
                                        InstalledAsset& IAStruct) = 0;
    // The instrument's serial number; AS_E_NOASSET, AS_E_NODRIVER, AS_E_FAIL.
    virtual KSTATUS AMQuerySerialNumber(const CString& AssetName, CString& SerialNumber) = 0;
    // The whole record of the named asset; AS_E_NOASSET.
    virtual KSTATUS ACMGetInfo(const CString& AssetName, Asset& AssetStruct) = 0;
};
