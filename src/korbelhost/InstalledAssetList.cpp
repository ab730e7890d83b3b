/*
 * Holds the installed-driver list. It starts with the built-in simulator, and Load replaces it
 * wholesale with the ACMs subsections of the profile store. Next walks the list by role, and
 * FindClass resolves a class id to its first matching driver.
 */
#include "korbelhost/InstalledAssetList.h"

#include "korbelhost/SimulatorDriver.h"
#include "platform/ProfileStore.h"

namespace
{
constexpr const char* ACMS = "ACMs";
} // namespace

CInstalledAssetList::CInstalledAssetList()
{
    InstalledAsset simulator;
    simulator.Name = simulator_driver::NAME;
    simulator.DriverID = simulator_driver::CLSID;
    simulator.DriverFileName = simulator_driver::FILE_NAME;
    simulator.role = simulator_driver::ROLE;
    m_entries.push_back(simulator);
}

KSTATUS CInstalledAssetList::Load(const CProfileStore& store)
{
    CProfileData data;
    // A store with an ACMs section but no subsections passes this test, and the list then ends up
    // empty, without the simulator.
    if (!store.bLoad(data) || (!data.bHasSection(ACMS) && data.GetSubsectionNames(ACMS).empty()))
        return AS_E_REGISTRY;

    m_entries.clear();
    for (const CString& name : data.GetSubsectionNames(ACMS))
    {
        const CString section = CString(ACMS) + "\\" + name;
        InstalledAsset entry;
        entry.Name = name;
        // A class id that does not read stays null and matches no asset.
        GUID::bFromString(data.GetString(section, "CLSID", ""), entry.DriverID);
        entry.DriverFileName = data.GetString(section, "FileName", "");
        entry.Library = data.GetString(section, "VisaLibrary", "");
        // Missing SubSystem or Role values read as 0.
        entry.SubSystem = static_cast<ZELMASubSystem>(data.GetInt(section, "SubSystem", 0));
        entry.role = static_cast<ZELMAAssetRole>(data.GetInt(section, "Role", 0));
        m_entries.push_back(entry);
    }
    return AS_S_OK;
}

std::optional<InstalledAsset> CInstalledAssetList::Next(ZELMAAssetRole mask, int& index) const
{
    if (index < 0)
        return std::nullopt;
    for (size_t i = static_cast<size_t>(index); i < m_entries.size(); ++i)
        if (bRoleMatches(m_entries[i].role, mask))
        {
            // The index is left on the match, not past it, so a caller steps it by one before
            // asking for the next driver.
            index = static_cast<int>(i);
            return m_entries[i];
        }
    return std::nullopt;
}

std::optional<InstalledAsset> CInstalledAssetList::FindClass(const GUID& clsid) const
{
    // The null class id (an asset without a driver, or a class id that did
    // not read) names no driver.
    if (clsid.bIsNull())
        return std::nullopt;
    for (const InstalledAsset& entry : m_entries)
        if (entry.DriverID == clsid)
            return entry;
    return std::nullopt;
}
