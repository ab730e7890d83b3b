#pragma once
// CInstalledAssetList: the drivers installed on the machine, each with its
// name, class id, plug-in file name, VISA library, subsystem and role, as
// the asset server enumerates them and resolves a driver class id.
//
// Data: the records in a vector, in the order the store lists them. Out of
// the box (before the store names any) the list holds the simulated receiver
// "ZR-Simulator".
//
// Stored form: one section "ACMs\<name>" a driver, with the values "CLSID"
// (the braced class id), "FileName", "VisaLibrary", "SubSystem" and "Role".
// The server only reads it; installing a driver writes it.
//
// Not locked: the asset server guards it with its lock.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/KorbelStatus.h"

#include <optional>
#include <vector>

class CProfileStore;

class CInstalledAssetList
{
public:
    // The list out of the box.
    CInstalledAssetList();

    // Reads the installed drivers. AS_E_REGISTRY, and the list left as it
    // was, when the store cannot be read or holds no "ACMs" group.
    KSTATUS Load(const CProfileStore& store);

    // From a 0-based index, the first driver at or after it whose role
    // shares a bit with the mask; index is left at the found entry. Nothing
    // (index unchanged) when none is left or the index is negative.
    std::optional<InstalledAsset> Next(ZELMAAssetRole mask, int& index) const;
    // The first driver of the class id; nothing for the null class id.
    std::optional<InstalledAsset> FindClass(const GUID& clsid) const;
    const std::vector<InstalledAsset>& Entries() const { return m_entries; }

private:
    std::vector<InstalledAsset> m_entries;
};
