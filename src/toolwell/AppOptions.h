#pragma once
// CAppOptions: the user's application options, kept in section "Options" of
// the application's profile.

#include "platform/String.h"
#include "units/Units.h"

#include <filesystem>

class CAppOptions
{
public:
    // Profile section and value names.
    static constexpr const char* SECTION = "Options";
    static constexpr const char* RESOURCE_FILE = "Resource File";
    static constexpr const char* TEST_FILES_DIRECTORY = "Test Files Directory";
    static constexpr const char* CONFIRM_DELETIONS = "Confirm Deletions";
    static constexpr const char* SIMULATE_HARDWARE = "Simulate Hardware";
    static constexpr const char* IMPORT_EXPORT_SEPARATOR = "Import/Export Separator";
    static constexpr const char* UNDO_STACK_SIZE = "Undo Stack Size";
    static constexpr const char* LANGUAGE = "Language";

    // Display units every run starts with; they are not kept in the profile.
    static constexpr int DEFAULT_FREQ_UNIT = FREQ_MHZ;
    static constexpr int DEFAULT_AMP_UNIT = AMP_DBUV;

    // Range of the import/export separator: 0 comma, 1 tab, 2 space, 3 semicolon.
    static constexpr int SEPARATOR_FIRST = 0;
    static constexpr int SEPARATOR_LAST = 3;

    CAppOptions() = default;
    CAppOptions(const CAppOptions&) = default;
    CAppOptions& operator=(const CAppOptions&) = default;
    virtual ~CAppOptions();

    // Reads the seven stored options; a missing or unreadable value keeps the
    // member's current value. "Undo Stack Size" is raised to at least 0 and
    // "Import/Export Separator" held within 0..3. Always true.
    bool bReadFromRegistry();
    // Writes the seven stored options in one replacement of the profile file;
    // true only when they were all written.
    bool bWriteToRegistry() const;
    // Makes a relative "Test Files Directory" (".", an empty value, "Tests")
    // absolute against the data folder, in its plain form (no "." or ".."
    // parts, no closing "/"), so that it shows and is used as the folder it
    // names. An absolute folder is only brought into that form.
    void ResolveFolders(const std::filesystem::path& dataFolder);

    CString m_sResourceFile = "Resources.rdb";
    CString m_sTestFilesDirectory = ".";
    int m_bConfirmDeletions = 0;
    int m_bSimulateHardware = 0;
    int m_eFreqUnit = DEFAULT_FREQ_UNIT; // FREQUNITS
    int m_eAmpUnit = DEFAULT_AMP_UNIT;   // AMPUNITS
    int m_nUndoStackSize = 10;
    int m_eSeparator = 1; // SEPARATOR: tab
    CString m_sLanguage = "ENU";
};
