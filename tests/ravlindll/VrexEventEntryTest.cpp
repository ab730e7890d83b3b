/*
 * Checks how VrexEventEntry stores its event type and map mode in the select word of its code, how
 * it merges locations, and how it writes and reads its little-endian binary blob. The helpers
 * build blobs by hand, so each field can be set on its own, including a length that disagrees with
 * its text. RichEntry gives a fully filled entry, and its blob serves as the reference. The blob
 * tests go from a round trip, to hand-made malformed blobs, to random mutation, and each one
 * requires that a refused blob leaves the entry unchanged.
 */
#include "ravlindll/VrexEventEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
using Blob = std::vector<std::uint8_t>;

// Appends v least significant byte first, so 0x11223344 becomes 44 33 22 11.
void PutU32(Blob& blob, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The byte-length field is written as given rather than computed from the text, so a blob can
// claim more or fewer bytes than actually follow; each character then goes out low byte first, so
// u"A" adds 41 00.
void PutText(Blob& blob, std::u16string_view text, std::uint32_t byteLength)
{
    PutU32(blob, byteLength);
    for (char16_t c : text)
    {
        blob.push_back(static_cast<std::uint8_t>(c & 0xFF));
        blob.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

// A blob built field by field: description, info count and infos as given,
// host "H", pid 7, the other texts empty.
Blob MakeBlob(std::u16string_view description, std::uint32_t descriptionBytes,
              std::int32_t infoCount, std::uint32_t infoBytes = 2)
{
    // The fields go in this order: time stamp low half, high half, description, select, code, info
    // count, infos, host, process id and three more texts. With a 2-byte description, the info
    // count sits at offsets 22 to 25.
    Blob blob;
    PutU32(blob, 0x11223344);
    PutU32(blob, 0x01D00000);
    PutText(blob, description, descriptionBytes);
    PutU32(blob, 0xA007FE05);
    PutU32(blob, 0x80004005);
    // The cast writes a negative count as its two's-complement bits, and the reader has to refuse
    // that.
    PutU32(blob, static_cast<std::uint32_t>(infoCount));
    for (std::int32_t i = 0; i < infoCount; ++i)
        PutText(blob, u"i", infoBytes);
    PutText(blob, u"H", 2);
    PutU32(blob, 7);
    // Zero lengths for the last three texts, so they read back empty.
    for (int i = 0; i < 3; ++i)
        PutU32(blob, 0);
    return blob;
}

VrexEventEntry RichEntry()
{
    VrexEventEntry entry;
    entry.SetTimeStamp(0x01D9123456789ABCull);
    entry.SetDescription("Sweep \xE2\x82\xAC done \xF0\x9F\x98\x80");
    entry.SetEventCode({0xA007FE05, 0x80004005});
    entry.SetInfo({"first", "", "M\xC3\xBCller"});
    entry.SetLocation({"bench-7", 4242, "Main", "Graph", "Main/Graph/Axis"});
    return entry;
}
} // namespace

TEST(VrexEventEntry, EventTypeAndMapModeKeepTheOtherBits)
{
    struct Case
    {
        std::uint32_t select;
        std::uint32_t newType;
        std::uint32_t selectAfter;
        std::uint32_t typeAfter;
    };
    // SetEventType replaces the top four bits of the select and keeps the low bits, but it ORs in
    // the old bit 29. In the third case the old 0xF has bit 29, so the new 0x4 becomes 0x6.
    // GetEventType reports bit 29 as set even when the select lacks it, as in the second case.
    const Case cases[] = {
        {0x3007FE01, 0xA0000000, 0xA007FE01, 0xA0000000},
        {0x00000000, 0x00000000, 0x00000000, 0x20000000}, // bit 29 always counts as set
        {0xF0000003, 0x40000000, 0x60000003, 0x60000000}, // bit 29 is kept
        {0x2007FE00, 0xD0000000, 0xF007FE00, 0xF0000000},
    };
    for (const Case& c : cases)
    {
        VrexEventEntry entry;
        entry.SetEventCode({c.select, 5});
        entry.SetEventType(c.newType);
        EXPECT_EQ(entry.GetEventCode().ECselect, c.selectAfter) << std::hex << c.select;
        EXPECT_EQ(entry.GetEventType(), c.typeAfter) << std::hex << c.select;
        EXPECT_EQ(entry.GetEventCode().ECcode, 5u);
    }

    VrexEventEntry entry;
    EXPECT_EQ(entry.GetEventType(), 0x20000000u);
    // The type 0x8 gains bit 29 and becomes 0xA, the map mode 0x3 goes into the low bits of the
    // select, and 0x1234 becomes the code.
    entry.MakeAndSetEventCode(0x80000000, 0x3, 0x1234);
    EXPECT_EQ(entry.GetEventCode(), (EventCode{0xA0000003, 0x1234}));
    // Changing the map mode leaves the type bits alone, so 0xA0000003 becomes 0xA0000005.
    entry.SetMapMode(0x5);
    EXPECT_EQ(entry.GetMapMode(), 0x5u);
    EXPECT_EQ(entry.GetEventCode().ECselect, 0xA0000005u);
}

TEST(VrexEventEntry, SetLocationKeepsTextsGivenEmptyAndAlwaysSetsTheProcess)
{
    VrexEventEntry entry;
    EXPECT_EQ(entry.GetLocation().hostName, VrexEventEntry::ProcessHostName());
    EXPECT_EQ(entry.GetLocation().processId, VrexEventEntry::ProcessId());
    EXPECT_LE(VrexEventEntry::ProcessHostName().size(), 15u);

    // The empty texts of the second call keep the first call's texts, but its process id 0
    // replaces 9, so the id is taken as given every time.
    entry.SetLocation({"h", 9, "s", "c", "v"});
    entry.SetLocation({"", 0, "", "c2", ""});
    EXPECT_EQ(entry.GetLocation(), (Loc{"h", 0, "s", "c2", "v"}));
}

TEST(VrexEventEntry, BlobSizeIsTheSumOfItsFields)
{
    VrexEventEntry fresh;
    // The 44 fixed bytes are 8 for the time stamp, 4 for each of the five text length prefixes,
    // and 4 each for select, code, info count and process id; the host adds two bytes per
    // character.
    EXPECT_EQ(fresh.GetPersistentObject().size(), 44 + 2 * fresh.GetLocation().hostName.size());

    VrexEventEntry entry;
    entry.SetDescription("AB");
    entry.SetLocation({"H", 1, "", "", ""});
    const Blob blob = entry.GetPersistentObject();
    // 44 fixed bytes plus 4 for "AB" and 2 for "H" make 50, and the description length sits at
    // offset 8, right after the time stamp.
    ASSERT_EQ(blob.size(), 50u);
    EXPECT_EQ(blob[8], 4);    // description byte length
    EXPECT_EQ(blob[12], 'A'); // UTF-16LE
    EXPECT_EQ(blob[13], 0);
}

TEST(VrexEventEntry, BlobReadIntoAnotherEntryWritesBackIdentical)
{
    const VrexEventEntry entry = RichEntry();
    const Blob blob = entry.GetPersistentObject();
    VrexEventEntry copy;
    ASSERT_TRUE(copy.SetPersistentObject(blob));
    EXPECT_EQ(copy.GetPersistentObject(), blob);
    EXPECT_EQ(copy.GetTimeStamp(), entry.GetTimeStamp());
    EXPECT_EQ(copy.GetDescription(), entry.GetDescription());
    EXPECT_EQ(copy.GetEventCode(), entry.GetEventCode());
    EXPECT_EQ(copy.GetInfo(), entry.GetInfo());
    EXPECT_EQ(copy.GetLocation(), entry.GetLocation());
}

TEST(VrexEventEntry, TextEndsAtItsFirstNullAndTrailingBytesAreIgnored)
{
    // The length field counts all three characters, yet reading stops at the embedded null, and
    // the extra 0xEE after the last field is not an error.
    Blob blob = MakeBlob(std::u16string(u"A\0B", 3), 6, 0);
    blob.push_back(0xEE);
    VrexEventEntry entry;
    ASSERT_TRUE(entry.SetPersistentObject(blob));
    EXPECT_EQ(entry.GetDescription(), "A");
    EXPECT_EQ(entry.GetLocation(), (Loc{"H", 7, "", "", ""}));
    // The two 32-bit halves join low first: 0x11223344 and 0x01D00000 give 0x01D0000011223344.
    EXPECT_EQ(entry.GetTimeStamp(), 0x01D0000011223344ull);
}

TEST(VrexEventEntry, MalformedBlobsAreRefusedAndLeaveTheEntryUnchanged)
{
    const Blob good = RichEntry().GetPersistentObject();
    struct Case
    {
        const char* what;
        Blob blob;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"negative info count", MakeBlob(u"x", 2, -1)},
        {"info count past the end", MakeBlob(u"x", 2, 0)},
        {"odd description length", MakeBlob(u"x", 1, 0)},
        {"description past the end", MakeBlob(u"x", 0xFFFFFFFE, 0)},
        {"odd info length", MakeBlob(u"x", 2, 1, 3)},
    };
    // The count (after time stamp, description and code) promises more than the blob holds.
    for (int i = 0; i < 4; ++i)
        cases[2].blob[22 + i] = i == 3 ? 0x7F : 0xFF;
    // Every proper prefix of a good blob, from empty to one byte short, must be refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"truncated", Blob(good.begin(), good.begin() + cut)});

    for (const Case& c : cases)
    {
        VrexEventEntry entry = RichEntry();
        EXPECT_FALSE(entry.SetPersistentObject(c.blob)) << c.what << " " << c.blob.size();
        EXPECT_EQ(entry.GetPersistentObject(), good) << c.what;
    }
}

TEST(VrexEventEntry, RandomlyMutatedBlobsNeitherCrashNorHalfApply)
{
    const Blob good = RichEntry().GetPersistentObject();
    // The fixed seed makes every run apply the same mutations, so a failure repeats.
    std::mt19937 random(20240517);
    for (int round = 0; round < 20000; ++round)
    {
        Blob blob = good;
        // Each round makes one to four edits; each edit overwrites, truncates or inserts at a
        // random place.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            switch (random() % 3)
            {
            case 0:
                blob[random() % blob.size()] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                blob.resize(random() % (blob.size() + 1));
                break;
            default:
                blob.insert(blob.begin() + static_cast<long>(random() % (blob.size() + 1)),
                            static_cast<std::uint8_t>(random()));
            }
            // Keeping the blob nonempty means the next random() % blob.size() never divides by
            // zero.
            if (blob.empty())
                blob.push_back(0);
        }
        VrexEventEntry entry = RichEntry();
        // A blob that is accepted must write back a blob that reads again; a blob that is refused
        // must leave the entry's blob as it was.
        if (entry.SetPersistentObject(blob))
        {
            VrexEventEntry again;
            EXPECT_TRUE(again.SetPersistentObject(entry.GetPersistentObject()));
        }
        else
            EXPECT_EQ(entry.GetPersistentObject(), good);
    }
}
