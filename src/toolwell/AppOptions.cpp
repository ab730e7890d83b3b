/*
 * Reads, writes and normalises the user's options in the application's profile. Reading loads one
 * profile snapshot and fills each member, with its current value as the fallback. Writing sets all
 * seven values in one update of the store. ResolveFolders rewrites the test folder into an
 * absolute, normal form.
 */
#include "toolwell/AppOptions.h"

#include "platform/ProfileStore.h"

#include <algorithm>

CAppOptions::~CAppOptions() = default;

bool CAppOptions::bReadFromRegistry()
{
    CProfileData data;
    // An unreadable profile leaves every option as it is, like a missing one.
    CProfileStore(profile_keys::APPLICATION).bLoad(data);

    m_sResourceFile = data.GetString(SECTION, RESOURCE_FILE, m_sResourceFile);
    m_sTestFilesDirectory = data.GetString(SECTION, TEST_FILES_DIRECTORY, m_sTestFilesDirectory);
    m_bConfirmDeletions = data.GetInt(SECTION, CONFIRM_DELETIONS, m_bConfirmDeletions);
    m_bSimulateHardware = data.GetInt(SECTION, SIMULATE_HARDWARE, m_bSimulateHardware);
    // An out-of-range stored separator such as 7 is clamped to 3 (semicolon), not rejected.
    m_eSeparator = std::clamp(data.GetInt(SECTION, IMPORT_EXPORT_SEPARATOR, m_eSeparator),
                              SEPARATOR_FIRST, SEPARATOR_LAST);
    // A negative stored size such as -5 becomes 0.
    m_nUndoStackSize = std::max(data.GetInt(SECTION, UNDO_STACK_SIZE, m_nUndoStackSize), 0);
    m_sLanguage = data.GetString(SECTION, LANGUAGE, m_sLanguage);
    return true;
}

bool CAppOptions::bWriteToRegistry() const
{
    // All seven values go into one replacement of the profile file; a value
    // that cannot be stored is left out and makes the result false.
    bool allSet = true;
    CProfileStore store(profile_keys::APPLICATION);
    bool written = store.bUpdate(
        [&](CProfileData& data)
        {
            // Each Set call comes before && allSet, so one failed value never skips the remaining
            // ones.
            allSet = data.SetString(SECTION, RESOURCE_FILE, m_sResourceFile) && allSet;
            allSet = data.SetString(SECTION, TEST_FILES_DIRECTORY, m_sTestFilesDirectory) && allSet;
            allSet = data.SetInt(SECTION, CONFIRM_DELETIONS, m_bConfirmDeletions) && allSet;
            allSet = data.SetInt(SECTION, SIMULATE_HARDWARE, m_bSimulateHardware) && allSet;
            allSet = data.SetInt(SECTION, IMPORT_EXPORT_SEPARATOR, m_eSeparator) && allSet;
            allSet = data.SetInt(SECTION, UNDO_STACK_SIZE, m_nUndoStackSize) && allSet;
            allSet = data.SetString(SECTION, LANGUAGE, m_sLanguage) && allSet;
            // The callback always returns true, so failed values show only through allSet.
            return true;
        });
    return written && allSet;
}

void CAppOptions::ResolveFolders(const std::filesystem::path& dataFolder)
{
    std::filesystem::path folder(m_sTestFilesDirectory.str());
    if (folder.is_relative())
        folder = dataFolder / folder;
    folder = folder.lexically_normal();
    std::string text = folder.string();
    // lexically_normal can leave a trailing slash: "." under /d gives /d/, trimmed here to /d. A
    // lone root "/" is kept.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    m_sTestFilesDirectory = CString(text);
}
