/*
 * Checks CAssetList and CInstalledAssetList: how Add makes a taken name unique, role queries,
 * bounds-checked indexing, and Set, Rename and Remove when names repeat. It also checks the round
 * trip of records through a CProfileStore. Named and Names build simulator records with a chosen
 * role and read names back in index order. Storing tests build a ConfigHome before their
 * CProfileStore, write through Save, bUpdate or WriteProfile calls, and read back with Load, bLoad
 * or a fresh list. Load is expected to stop at the first missing section number and to replace the
 * list's former contents even when it fails.
 */
#include "korbelhost/AssetList.h"
#include "korbelhost/InstalledAssetList.h"
#include "korbelhost/SimulatorDriver.h"
#include "platform/ProfileStore.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ConfigHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Starts from the setup's simulator record so every field has a value, then overrides only name
// and role; the role defaults to ZELMA_AR_SWANALYZER.
Asset Named(const CString& name, ZELMAAssetRole role = ZELMA_AR_SWANALYZER)
{
    Asset a = AssetServerSetup::SimulatorAsset(name);
    a.role = role;
    return a;
}

std::vector<CString> Names(const CAssetList& list)
{
    std::vector<CString> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.At(i)->Name);
    return names;
}

// One row of the naming table: names already in the list, the name passed to Add, and the name Add
// must return and store.
struct UniqueCase
{
    std::vector<const char*> existing;
    const char* added;
    const char* expected;
};
} // namespace

TEST(AssetListTest, AddingMakesTheNameUnique)
{
    // A free name is kept as it is, and a taken name without a suffix gets "-1". A taken suffix
    // has its last character advanced until the name is free: "Receiver-1" goes to "-2", then to
    // "-3". '9' advances to ':' and 'é' to 'ê', whole characters rather than bytes.
    const UniqueCase cases[] = {
        {{}, "Receiver", "Receiver"},
        {{"Receiver"}, "Receiver", "Receiver-1"},
        {{"Receiver", "Receiver-1"}, "Receiver", "Receiver-2"},
        {{"Receiver-9"}, "Receiver-9", "Receiver-:"},
        {{"Receiver", "Receiver-1", "Receiver-2"}, "Receiver-1", "Receiver-3"},
        {{"R"}, "R", "R-1"},
        {{""}, "", "-1"},
        {{"receiver"}, "Receiver", "Receiver"},          // names compare exactly
        {{"Empfänger-é"}, "Empfänger-é", "Empfänger-ê"}, // the next character, not byte
    };
    for (const UniqueCase& c : cases)
    {
        SCOPED_TRACE(c.added);
        CAssetList list;
        for (const char* name : c.existing)
            list.Add(Named(name));
        // Add returns the name it stored, and the record is appended at the end.
        EXPECT_EQ(list.Add(Named(c.added)), c.expected);
        EXPECT_EQ(Names(list).back(), c.expected);
    }
}

TEST(AssetListTest, ListOperations)
{
    CAssetList list;
    list.Add(Named("Receiver"));
    list.Add(Named("Source", ZELMA_AR_CARRIERSOURCE));
    list.Add(Named("Counter", ZELMA_AR_COUNTER));
    list.Add(Named("Calibrator", ZELMA_AR_CALIBRATIONSOURCE));

    // NamesOfRole joins the matching names in list order, each followed by a newline.
    // ZELMA_AR_ALLSOURCES matches both source roles, ZELMA_AR_NONE matches nothing and
    // ZELMA_AR_ALL matches every record.
    EXPECT_EQ(list.NamesOfRole(ZELMA_AR_ALLSOURCES), "Source\nCalibrator\n");
    EXPECT_EQ(list.NamesOfRole(ZELMA_AR_NONE), "");
    EXPECT_EQ(list.NamesOfRole(ZELMA_AR_ALL), "Receiver\nSource\nCounter\nCalibrator\n");
    EXPECT_EQ(list.NamesOfRole(ZELMA_AR_SWANALYZER), "Receiver\n");

    // At rejects -1 and Count() alike. Find compares names exactly, so "receiver" finds nothing.
    EXPECT_FALSE(list.At(-1));
    EXPECT_FALSE(list.At(4));
    EXPECT_EQ(list.At(3)->Name, "Calibrator");
    EXPECT_FALSE(list.Find("receiver"));

    // Setting a record whose name another asset has keeps both; lookups find
    // the earlier one.
    Asset second = Named("Receiver");
    // Set replaces the record named "Counter" in place at index 2. Find then returns the first
    // "Receiver", whose simulator address is "18", not this one's "20".
    second.Address = "20";
    list.Set(second, "Counter");
    EXPECT_EQ(Names(list), (std::vector<CString>{"Receiver", "Source", "Receiver", "Calibrator"}));
    EXPECT_EQ(list.Find("Receiver")->Address, "18");
    // Setting under a name nobody has appends.
    list.Set(Named("Probe"), "Nobody");
    EXPECT_EQ(Names(list).back(), "Probe");

    // Rename and Remove act on the first match only. After "Receiver" becomes "Rx", the second
    // "Receiver" is the one removed, and a second Remove finds none.
    EXPECT_TRUE(list.Rename("Receiver", "Rx"));
    EXPECT_FALSE(list.Rename("Nobody", "Rx"));
    EXPECT_EQ(Names(list)[0], "Rx");
    EXPECT_TRUE(list.Remove("Receiver"));
    EXPECT_FALSE(list.Remove("Receiver"));
    EXPECT_EQ(Names(list), (std::vector<CString>{"Rx", "Source", "Calibrator", "Probe"}));
}

TEST(AssetListTest, SaveWritesTheWholeGroupNumberedWithoutGaps)
{
    ConfigHome home;
    CProfileStore store(profile_keys::ASSET_SERVER);
    CAssetList list;
    for (const char* name : {"A", "B", "C"})
        list.Add(Named(name));
    // After saving three records and then two, only sections 1 and 2 may remain. Save rewrites the
    // whole Assets group and renumbers it, so C moves from 3 to 2 and no stale 3 is left.
    ASSERT_EQ(list.Save(store), AS_S_OK);
    ASSERT_TRUE(list.Remove("B"));
    ASSERT_EQ(list.Save(store), AS_S_OK);

    CProfileData data;
    ASSERT_TRUE(store.bLoad(data));
    EXPECT_EQ(data.GetSubsectionNames("Assets"), (std::vector<CString>{"1", "2"}));
    EXPECT_EQ(data.GetString("Assets\\2", "Name", ""), "C");
    // Every record is stored with these eleven entries in this order; the role is written as
    // decimal integer text.
    EXPECT_EQ(
        data.GetEntryNames("Assets\\1"),
        (std::vector<CString>{"Name", "Role", "Interface", "Address", "ModelNumber", "SerialNumber",
                              "Comment", "DriverID", "DriverFileName", "Library", "Option"}));
    EXPECT_EQ(data.GetString("Assets\\1", "Role", ""), "512");
    EXPECT_EQ(data.GetString("Assets\\1", "DriverID", ""),
              "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F17}");

    CAssetList reloaded;
    ASSERT_EQ(reloaded.Load(store), AS_S_OK);
    ASSERT_EQ(reloaded.Count(), 2);
    // Reloaded records must equal the in-memory ones field by field, through Asset's operator==.
    EXPECT_EQ(*reloaded.At(0), *list.At(0));
    EXPECT_EQ(*reloaded.At(1), *list.At(1));
}

TEST(AssetListTest, EveryValueReloadsAsSaved)
{
    ConfigHome home;
    CProfileStore store(profile_keys::ASSET_SERVER);
    Asset a = Named(CString('N', 5000)); // far past any fixed read buffer
    // The comment holds a newline and '=', '[', ']' and ';', characters that mean something in the
    // file's line format; Option has blanks around it. All of them must come back unchanged.
    a.Comment = "two\nlines = [and] ; more";
    a.Option = " blanks around ";
    a.SerialNumber = "";
    CAssetList list;
    // Set on an empty list has no record to replace, so it appends.
    list.Set(a, "");
    ASSERT_EQ(list.Save(store), AS_S_OK);
    CAssetList reloaded;
    ASSERT_EQ(reloaded.Load(store), AS_S_OK);
    ASSERT_EQ(reloaded.Count(), 1);
    EXPECT_EQ(*reloaded.At(0), a);
}

TEST(AssetListTest, AFailedSaveLeavesTheFormerFile)
{
    ConfigHome home;
    CProfileStore store(profile_keys::ASSET_SERVER);
    CAssetList list;
    list.Add(Named("A"));
    list.Add(Named("B"));
    ASSERT_EQ(list.Save(store), AS_S_OK);
    CProfileData before;
    ASSERT_TRUE(store.bLoad(before));

    // A value too long for one line of the file cannot be stored: nothing of
    // the new list is written.
    list.Remove("A");
    // A name of exactly MAX_LINE_BYTES characters already makes its line too long. Save answers
    // AS_E_REGISTRY, and the serialized file must match its earlier text. Only the store is
    // checked; the list in memory keeps its changes.
    list.Add(Named(CString('x', int(CProfileData::MAX_LINE_BYTES))));
    EXPECT_EQ(list.Save(store), AS_E_REGISTRY);
    CProfileData after;
    ASSERT_TRUE(store.bLoad(after));
    EXPECT_EQ(after.Serialize(), before.Serialize());
}

namespace
{
// One Load row: a label, the file text written first (null for no file), the expected status and
// the names expected afterwards.
struct LoadCase
{
    const char* what;
    const char* file;
    KSTATUS status;
    std::vector<CString> names;
};
} // namespace

TEST(AssetListTest, LoadStopsAtTheFirstGap)
{
    // With sections 1, 2 and 4, only A and B load. Without section 1, nothing loads but the call
    // succeeds. A section with only an unreadable Role gives one record with an empty name. A file
    // without an Assets group, or no file at all, answers AS_E_REGISTRY.
    const LoadCase cases[] = {
        {"gap after 2",
         "[Assets\\1]\nName=A\n[Assets\\2]\nName=B\n[Assets\\4]\nName=D\n",
         AS_S_OK,
         {"A", "B"}},
        {"no 1", "[Assets\\2]\nName=B\n", AS_S_OK, {}},
        {"absent values read empty", "[Assets\\1]\nRole=x\n", AS_S_OK, {""}},
        {"no assets group", "[ACMs\\X]\nRole=1\n", AS_E_REGISTRY, {}},
        {"no file", nullptr, AS_E_REGISTRY, {}},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConfigHome home;
        CProfileStore store(profile_keys::ASSET_SERVER);
        // For the null row nothing is written, so Load meets a store with no file.
        if (c.file)
        {
            // The callback parses the row's text into the store's data and returns true; asserting
            // bUpdate's result makes sure that text is what Load reads.
            ASSERT_TRUE(store.bUpdate(
                [&](CProfileData& data)
                {
                    data.Parse(c.file);
                    return true;
                }));
        }
        CAssetList list;
        // The "before" record shows that Load replaces the list: every row, the failing ones
        // included, expects only the file's names.
        list.Add(Named("before"));
        EXPECT_EQ(list.Load(store), c.status);
        EXPECT_EQ(Names(list), c.names);
        if (!c.names.empty())
        {
            EXPECT_EQ(list.At(0)->role, ZELMA_AR_NONE);
            EXPECT_TRUE(list.At(0)->DriverID.bIsNull());
        }
    }
}

TEST(AssetListTest, InstalledDriversOutOfTheBoxAndFromTheStore)
{
    ConfigHome home;
    CProfileStore store(profile_keys::ASSET_SERVER);
    // A new installed list holds just the built-in simulator entry. Load without an ACMs group
    // answers AS_E_REGISTRY and keeps it.
    CInstalledAssetList installed;
    ASSERT_EQ(installed.Entries().size(), 1u);
    EXPECT_EQ(installed.Entries()[0].Name, simulator_driver::NAME);
    EXPECT_EQ(installed.Entries()[0].DriverFileName, simulator_driver::FILE_NAME);
    EXPECT_EQ(installed.Entries()[0].role, ZELMA_AR_SWANALYZER);
    // Without an "ACMs" group the list stays as it was.
    EXPECT_EQ(installed.Load(store), AS_E_REGISTRY);
    EXPECT_TRUE(installed.FindClass(simulator_driver::CLSID));

    // Counter's CLSID is not class-id text, so it loads with a null DriverID. Rx claims the
    // simulator's class id with a file of its own.
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Counter", "CLSID", "not a class id"));
    ASSERT_TRUE(store.WriteProfileInt("ACMs\\Counter", "Role", ZELMA_AR_COUNTER));
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Rx", "CLSID", simulator_driver::CLSID.ToString()));
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Rx", "FileName", "Rx.so"));
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Rx", "VisaLibrary", "visa.so"));
    ASSERT_TRUE(store.WriteProfileInt("ACMs\\Rx", "SubSystem", 0));
    ASSERT_TRUE(store.WriteProfileInt("ACMs\\Rx", "Role", ZELMA_AR_SWANALYZER | ZELMA_AR_FFT));
    // Load replaces the built-in entry: FindClass on the simulator's class id now yields Rx's
    // file, and the null class id matches no entry, not even Counter's.
    ASSERT_EQ(installed.Load(store), AS_S_OK);
    ASSERT_EQ(installed.Entries().size(), 2u);
    EXPECT_TRUE(installed.Entries()[0].DriverID.bIsNull());
    EXPECT_FALSE(installed.FindClass(GUID())); // the null class id names no driver
    EXPECT_EQ(installed.FindClass(simulator_driver::CLSID)->DriverFileName, "Rx.so");

    // Next searches from index for a role match and writes the found position into index without
    // moving past it, so a caller must add one before asking again. With no match, or an index out
    // of range, it returns nothing and leaves index as it was. Rx, at 1, is the only entry with
    // ZELMA_AR_FFT.
    int index = 0;
    EXPECT_EQ(installed.Next(ZELMA_AR_FFT, index)->Name, "Rx");
    EXPECT_EQ(index, 1);
    index = 0;
    EXPECT_EQ(installed.Next(ZELMA_AR_ALL, index)->Name, "Counter");
    EXPECT_EQ(index, 0);
    index = 2;
    EXPECT_FALSE(installed.Next(ZELMA_AR_ALL, index));
    EXPECT_EQ(index, 2);
    index = -1;
    EXPECT_FALSE(installed.Next(ZELMA_AR_ALL, index));
    EXPECT_EQ(index, -1);
    index = 0;
    EXPECT_FALSE(installed.Next(ZELMA_AR_NONE, index));
}
