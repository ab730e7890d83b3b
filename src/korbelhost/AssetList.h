#pragma once
// CAssetList: the asset server's list of assets (instruments known by name)
// and its store in the asset server's profile file.
//
// Data: the records in a vector, in order of loading, then of adding. Names
// compare exactly (case-sensitive); where two records share a name, the
// first one wins every lookup. Records are handed out and taken in as copies.
//
// Stored form: section "Assets\<n>" for the n-th record (counted from 1),
// with the values "Name", "Role" (a number), "Interface", "Address",
// "ModelNumber", "SerialNumber", "Comment", "DriverID" (the braced class
// id), "DriverFileName", "Library" and "Option". Values are written and read
// whole, whatever their length. Save replaces the whole group in one atomic
// file replacement, so an interruption leaves the old list or the new one.
//
// Not locked: the asset server guards it with its lock.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/KorbelStatus.h"

#include <optional>
#include <vector>

class CProfileStore;

class CAssetList
{
public:
    // The names of the assets whose role shares a bit with the mask, in list
    // order, each followed by "\n".
    CString NamesOfRole(ZELMAAssetRole mask) const;
    // A copy of the first asset of the name.
    std::optional<Asset> Find(const CString& name) const;
    // A copy of the asset at a 0-based index.
    std::optional<Asset> At(int index) const;
    int Count() const { return static_cast<int>(m_assets.size()); }

    // Replaces the first asset named oldName by asset (its name too), or
    // appends asset when there is none. Names are not made unique.
    void Set(const Asset& asset, const CString& oldName);
    // Appends asset under a name made unique (UniqueName); returns that name.
    CString Add(const Asset& asset);
    // Renames the first asset of oldName; false when there is none.
    bool Rename(const CString& oldName, const CString& newName);
    // Takes the first asset of the name out; false when there is none.
    bool Remove(const CString& name);

    // name, changed until no asset has it: when its next-to-last character
    // is "-" the last character becomes the character one code higher,
    // otherwise "-1" is appended ("Receiver", "Receiver-1", ..., "Receiver-9",
    // "Receiver-:"). Characters are code points, so a name never becomes
    // broken UTF-8.
    CString UniqueName(const CString& name) const;

    // Writes the list; AS_E_REGISTRY when the file could not be replaced
    // (it then holds the list as it was).
    KSTATUS Save(CProfileStore& store) const;
    // Reads the list: records "Assets\1", "Assets\2", ... up to the first
    // missing number. AS_E_REGISTRY, and the list empty, when the store
    // cannot be read or holds no assets group.
    KSTATUS Load(const CProfileStore& store);

private:
    std::vector<Asset>::iterator FindFirst(const CString& name);
    std::vector<Asset>::const_iterator FindFirst(const CString& name) const;

    std::vector<Asset> m_assets;
};
