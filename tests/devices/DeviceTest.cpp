// The device and the device folder: dirty marking, equality, the empty
// table's marks, first-gap numbering and the folder's type, stored columns.

#include "devices/Device.h"
#include "devices/DeviceFolder.h"
#include "lexicon/Lexicon.h"
#include "testsupport/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test gets a temporary database through TempDatabase, which supplies SaveNew, Columns and
// Restore for the stored-columns test.
class DeviceTest : public ::testing::Test, public TempDatabase
{
protected:
    // Selects the ENU lexicon once for the whole suite, and fails the setup if that language
    // cannot be set.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
};

// Collects the numbers of the folder's sub-nodes in the order the folder walks them, with pos as
// the walking cursor.
std::vector<int> Numbers(CTreeNode& folder)
{
    std::vector<int> numbers;
    NODEPOS pos;
    for (CTreeNode* n = folder.pGetFirstSubNode(pos); n; n = folder.pGetNextSubNode(pos))
        numbers.push_back(n->nGetNumber());
    return numbers;
}
} // namespace

TEST_F(DeviceTest, SettersMarkDirtyOnlyWhenTheValueChanges)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough here because the lambdas below capture nothing.
        void (*set)(CDevice&, const char*);
        const char* value;
        bool dirty;
    };
    auto make = [](CDevice& d, const char* v) { d.SetMake(v); };
    auto notes = [](CDevice& d, const char* v) { d.SetNotes(v); };
    // "VOSBECK" is expected to mark the device dirty, so the make is compared case-sensitively and
    // not just by letters.
    const Case cases[] = {
        {"same make", make, "Vosbeck", false},
        {"make in other case", make, "VOSBECK", true},
        {"same notes", notes, "n", false},
        {"other notes", notes, "m", true},
    };
    for (const Case& c : cases)
    {
        CDevice device;
        device.SetMake("Vosbeck");
        device.SetNotes("n");
        // Starts each case clean, so the check below sees only what the case's setter did.
        device.SetDirty(false, true);
        c.set(device, c.value);
        EXPECT_EQ(device.IsDirty(false), c.dirty) << c.what;
    }

    CDevice device;
    // A new device must already hold a valid calibration time, and its due time must equal it.
    const COleDateTime when = device.GetCalDateTime();
    EXPECT_EQ(when.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(device.GetCalDueDateTime(), when);
    device.SetDirty(false, true);
    device.SetCalDateTime(when);
    // Setting the calibration time it already has and number 0 must leave the device clean, so a
    // new device's number is 0; changing it to 2 must mark it dirty.
    device.SetNumber(0);
    EXPECT_FALSE(device.IsDirty(false));
    device.SetNumber(2);
    EXPECT_TRUE(device.IsDirty(false));
}

TEST_F(DeviceTest, EqualityComparesEveryPartAndCopiesAreEqual)
{
    CDevice device;
    device.SetName("Cable 1");
    device.SetType(CDevice::TYPE_CABLE);
    device.SetSerialNumber("S1");
    device.pGetAmpCorrection()->Insert(CFreqAmp(10e6, 1.0f, false));
    device.pGetAmpCorrection()->Insert(CFreqAmp(100e6, 2.0f, false));

    std::unique_ptr<CTreeNode> clone(device.pClone());
    ASSERT_TRUE(dynamic_cast<CDevice*>(clone.get()));
    EXPECT_TRUE(device.bIsEqual(*clone));

    // Same frequencies but a different amplitude at 100e6 (2.5 instead of 2.0), so equality must
    // compare the correction values themselves.
    CDevice otherPoint(device);
    otherPoint.pGetAmpCorrection()->Delete(100e6);
    otherPoint.pGetAmpCorrection()->Insert(CFreqAmp(100e6, 2.5f, false));
    EXPECT_FALSE(device == otherPoint);

    CDevice otherDateStatus(device);
    COleDateTime invalid = device.GetCalDueDateTime();
    // Only the validity status of the due date differs, and that alone must make the devices
    // unequal.
    invalid.SetStatus(COleDateTime::invalid);
    otherDateStatus.SetCalDueDateTime(invalid);
    EXPECT_TRUE(otherDateStatus != device);

    // A plain tree node with the same name is never equal to a device, so the type is part of the
    // comparison.
    CTreeNode notADevice;
    notADevice.SetName("Cable 1");
    EXPECT_FALSE(device.bIsEqual(notADevice));
}

TEST_F(DeviceTest, AnEmptyTableGivesTheNoValueMarks)
{
    CDevice device;
    // With no correction points, the range is reported as NOFREQ at both ends and any lookup as
    // NOVAL.
    double low = 0, high = 0;
    device.GetCoveredFreqRange(low, high);
    EXPECT_EQ(low, NOFREQ);
    EXPECT_EQ(high, NOFREQ);
    EXPECT_EQ(device.fGetCorrectionAtFreq(50e6, AMP_DB), NOVAL);
    EXPECT_FALSE(device.bIsAutomated());
    EXPECT_EQ(device.sGetReport(0), "");
}

TEST_F(DeviceTest, FolderNumbersTheFirstGapAndGivesItsType)
{
    struct Case
    {
        std::vector<int> numbers;
        int expected;
    };
    // Worked cases: empty gives 1, {1,2,4} fills the gap with 3, {1,2,3} appends 4, and {2} takes
    // the free 1.
    const Case cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2}, 1}};
    for (const Case& c : cases)
    {
        CDeviceFolder folder;
        folder.SetType(CDevice::TYPE_CABLE);
        for (int number : c.numbers)
        {
            auto* device = new CDevice;
            device->SetName(CString::Formatted("D%d", number));
            device->SetType(CDevice::TYPE_CABLE);
            device->SetNumber(number);
            // The base folder's AddSubNode is called so that the preset numbers stay as given.
            folder.CFolder::AddSubNode(device);
        }
        auto* added = new CDevice;
        added->SetName("New");
        added->SetType(CDevice::TYPE_ANTENNA);
        // The device folder's AddSubNode numbers the device and replaces its antenna type with the
        // folder's cable type.
        folder.AddSubNode(added);
        EXPECT_EQ(added->nGetNumber(), c.expected) << testing::PrintToString(c.numbers);
        EXPECT_EQ(added->nGetType(), static_cast<unsigned>(CDevice::TYPE_CABLE));
        std::vector<int> numbers = Numbers(folder);
        // The new device must be placed in order, not just appended at the end.
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    }
}

TEST_F(DeviceTest, StoredColumnsAndARestoredDevice)
{
    CDevice device;
    device.SetName("Antenna 1");
    device.SetMake("M");
    device.SetCalDateTime(COleDateTime(2020, 1, 2, 3, 4, 5));
    device.pGetAmpCorrection()->Insert(CFreqAmp(30e6, 12.5f, false));
    SaveNew(device, true, true);

    const std::vector<std::string> columns = Columns("CDevice");
    // Only the last eight columns of the CDevice table are checked, in their stored order.
    const std::vector<std::string> tail(columns.end() - 8, columns.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Number", "Make", "Model", "Serial Number", "Notes",
                                              "Last Cal Date/Time", "Cal Due Date/Time",
                                              "Amplitude Correction OID"}));

    CDevice restored;
    // The restored device must equal the saved one, calibration time included to the second.
    Restore(restored);
    EXPECT_TRUE(restored == device);
    EXPECT_EQ(restored.GetCalDateTime(), COleDateTime(2020, 1, 2, 3, 4, 5));
}
