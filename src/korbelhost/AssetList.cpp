/*
 * Keeps the asset records in a vector and stores them in a profile file. Every lookup goes through
 * FindFirst, a linear scan for an exact name, so each method that takes a name acts on the first
 * record with it. Add passes the name through UniqueName, which edits it as code points
 * (CodePoints, NextCodePoint, FromCodePoints). Save writes each record with bWrite into a numbered
 * section inside one store update. Load clears the list, then reads sections with Read until a
 * number is missing.
 */
#include "korbelhost/AssetList.h"

#include "platform/ProfileStore.h"

#include <algorithm>
#include <string>

namespace
{
constexpr const char* ASSETS = "Assets";

// SectionOf(3) gives "Assets\3"; Save stores vector index i under i + 1 and Load starts at 1, so
// both count from 1.
CString SectionOf(int number)
{
    return CString::Formatted("%s\\%d", ASSETS, number);
}

bool bWrite(CProfileData& data, const CString& section, const Asset& a)
{
    // The && chain stops at the first setter that fails, and that false makes Save's update lambda
    // return false.
    return data.SetString(section, "Name", a.Name) &&
           data.SetInt(section, "Role", static_cast<int>(a.role)) &&
           data.SetString(section, "Interface", a.Interface) &&
           data.SetString(section, "Address", a.Address) &&
           data.SetString(section, "ModelNumber", a.ModelNumber) &&
           data.SetString(section, "SerialNumber", a.SerialNumber) &&
           data.SetString(section, "Comment", a.Comment) &&
           data.SetString(section, "DriverID", a.DriverID.ToString()) &&
           data.SetString(section, "DriverFileName", a.DriverFileName) &&
           data.SetString(section, "Library", a.Library) &&
           data.SetString(section, "Option", a.Option);
}

Asset Read(const CProfileData& data, const CString& section)
{
    Asset a;
    a.Name = data.GetString(section, "Name", "");
    // The role comes back as the stored integer cast to the enum; a missing value reads as 0,
    // ZELMA_AR_NONE.
    a.role = static_cast<ZELMAAssetRole>(data.GetInt(section, "Role", 0));
    a.Interface = data.GetString(section, "Interface", "");
    a.Address = data.GetString(section, "Address", "");
    a.ModelNumber = data.GetString(section, "ModelNumber", "");
    a.SerialNumber = data.GetString(section, "SerialNumber", "");
    a.Comment = data.GetString(section, "Comment", "");
    // A class id that does not read stays null and names no driver.
    GUID::bFromString(data.GetString(section, "DriverID", ""), a.DriverID);
    a.DriverFileName = data.GetString(section, "DriverFileName", "");
    a.Library = data.GetString(section, "Library", "");
    a.Option = data.GetString(section, "Option", "");
    return a;
}

// The text as code points, and back.
std::u32string CodePoints(const CString& text)
{
    std::u32string points;
    // The loop has no increment of its own: i moves on only through Decode, which is handed the
    // position.
    for (size_t i = 0; i < text.str().size();)
        points.push_back(utf8::Decode(text.str(), i));
    return points;
}

CString FromCodePoints(const std::u32string& points)
{
    std::string text;
    for (char32_t cp : points)
        utf8::Append(text, cp);
    return CString(std::move(text));
}

// The code point after cp, passing over the surrogates, which are no
// characters.
char32_t NextCodePoint(char32_t cp)
{
    // 0xD7FF steps to 0xD800 and is moved on to 0xE000; a step past 0x10FFFF yields U+FFFD
    // instead.
    ++cp;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        cp = 0xE000;
    return cp > 0x10FFFF ? char32_t(0xFFFD) : cp;
}
} // namespace

std::vector<Asset>::iterator CAssetList::FindFirst(const CString& name)
{
    return std::find_if(m_assets.begin(), m_assets.end(),
                        [&](const Asset& a) { return a.Name == name; });
}

std::vector<Asset>::const_iterator CAssetList::FindFirst(const CString& name) const
{
    return std::find_if(m_assets.begin(), m_assets.end(),
                        [&](const Asset& a) { return a.Name == name; });
}

CString CAssetList::NamesOfRole(ZELMAAssetRole mask) const
{
    CString names;
    for (const Asset& a : m_assets)
        if (bRoleMatches(a.role, mask))
            names += a.Name + "\n";
    return names;
}

std::optional<Asset> CAssetList::Find(const CString& name) const
{
    auto it = FindFirst(name);
    if (it == m_assets.end())
        return std::nullopt;
    return *it;
}

std::optional<Asset> CAssetList::At(int index) const
{
    // Checking against Count first keeps the size_t cast below from turning a negative index into
    // a huge one.
    if (index < 0 || index >= Count())
        return std::nullopt;
    return m_assets[static_cast<size_t>(index)];
}

void CAssetList::Set(const Asset& asset, const CString& oldName)
{
    // When oldName is absent the asset is appended as given, even if its name is already taken.
    auto it = FindFirst(oldName);
    if (it == m_assets.end())
        m_assets.push_back(asset);
    else
        *it = asset;
}

CString CAssetList::Add(const Asset& asset)
{
    Asset added = asset;
    // The name is made unique against the list before the record joins it, so it is never compared
    // with itself.
    added.Name = UniqueName(asset.Name);
    m_assets.push_back(added);
    return added.Name;
}

bool CAssetList::Rename(const CString& oldName, const CString& newName)
{
    auto it = FindFirst(oldName);
    if (it == m_assets.end())
        return false;
    it->Name = newName;
    return true;
}

bool CAssetList::Remove(const CString& name)
{
    auto it = FindFirst(name);
    if (it == m_assets.end())
        return false;
    m_assets.erase(it);
    return true;
}

CString CAssetList::UniqueName(const CString& name) const
{
    std::u32string points = CodePoints(name);
    CString candidate = name;
    // Each round changes the candidate: with "A-1" taken, "A-1" has "-" next to last, so it
    // becomes "A-2", not "A-1-1". An empty name becomes "-1".
    while (FindFirst(candidate) != m_assets.end())
    {
        if (points.size() >= 2 && points[points.size() - 2] == U'-')
            points.back() = NextCodePoint(points.back());
        else
            points += U"-1";
        candidate = FromCodePoints(points);
    }
    return candidate;
}

KSTATUS CAssetList::Save(CProfileStore& store) const
{
    bool written = store.bUpdate(
        [this](CProfileData& data)
        {
            // The whole group is deleted first, so sections left from a longer earlier list are
            // not loaded back as records.
            data.DeleteSection(ASSETS);
            for (size_t i = 0; i < m_assets.size(); ++i)
                if (!bWrite(data, SectionOf(static_cast<int>(i) + 1), m_assets[i]))
                    return false;
            return true;
        });
    return written ? AS_S_OK : AS_E_REGISTRY;
}

KSTATUS CAssetList::Load(const CProfileStore& store)
{
    // Cleared before anything is read, so each failure below returns with the list empty.
    m_assets.clear();
    CProfileData data;
    // A store that reads but has neither an "Assets" section nor any subsection under it counts as
    // holding no list.
    if (!store.bLoad(data) ||
        (!data.bHasSection(ASSETS) && data.GetSubsectionNames(ASSETS).empty()))
        return AS_E_REGISTRY;
    // A gap in the numbering ends the list.
    for (int n = 1; data.bHasSection(SectionOf(n)); ++n)
        m_assets.push_back(Read(data, SectionOf(n)));
    return AS_S_OK;
}
