/*
 * Exercises CVrexFileLog, a ring of records kept in one file, through the bytes it leaves on disk.
 * The file starts with a 28-byte header of seven little-endian words, and each record has a
 * 24-byte header; record ids are file offsets. Helpers read and patch words in the raw bytes,
 * build numbered payloads and walk the chain from id 0 in either direction. The fixture keeps the
 * log and any set-aside copies in a temporary folder. The tests cover layout and links, wrapping,
 * refused records and ids, how opening handles damaged or oversized files, read-only and archive
 * modes, and one writer at a time with a bounded wait.
 */
#include "ravlin/VrexFileLog.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Blob = std::vector<std::uint8_t>;

// Reads a little-endian 32-bit word. at() throws std::out_of_range when fewer than four bytes
// remain, so a short file makes the test fail rather than read past the string.
std::uint32_t U32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(offset + i))) << (8 * i);
    return v;
}

// Writes v little-endian over four existing bytes, lowest first, and never grows the string; 5000
// (0x1388) becomes 88 13 00 00.
void SetU32At(std::string& bytes, std::size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<char>(v >> (8 * i));
}

// The seven header fields of a log file's bytes.
std::vector<std::uint32_t> HeaderOf(const std::string& bytes)
{
    std::vector<std::uint32_t> fields;
    // The bytes must hold at least 28, or U32At throws.
    for (std::size_t i = 0; i < 7; ++i)
        fields.push_back(U32At(bytes, 4 * i));
    return fields;
}

// A payload of n bytes that starts with its number, so that records differ.
Blob Payload(std::uint32_t number, std::size_t n)
{
    Blob data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<std::uint8_t>(i < 4 ? number >> (8 * i) : number + i);
    return data;
}

// Walks the whole log from id 0 in one direction; at most limit steps, so a
// log that loops fails the test instead of hanging it.
std::vector<Blob> Walk(CVrexFileLog& log, bool bForward, std::size_t limit = 5000)
{
    std::vector<Blob> records;
    std::uint32_t id = 0;
    Blob data;
    // Id 0 asks for the oldest record going forward or the newest going backward. Each call
    // replaces id with the link it followed, and a link of 0 ends the chain, so the loop stops
    // after that record.
    while (records.size() < limit &&
           (bForward ? log.ReadNext(id, data) : log.ReadPrevious(id, data)))
    {
        records.push_back(data);
        if (id == 0)
            break;
    }
    return records;
}

class VrexFileLogTest : public ::testing::Test
{
protected:
    // Copies matches set-aside files by prefix on this fixed name.
    std::string LogPath() const { return (m_folder.Path() / "Ravlin.log").string(); }
    std::string Bytes() const { return m_folder.ReadFile("Ravlin.log"); }
    void SetBytes(const std::string& bytes) const { m_folder.WriteFile("Ravlin.log", bytes); }

    // The names of the copies made with that marker (".dirty." ...).
    std::vector<std::filesystem::path> Copies(const std::string& marker) const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& item : std::filesystem::directory_iterator(m_folder.Path()))
        {
            if (item.path().filename().string().starts_with("Ravlin.log" + marker))
                found.push_back(item.path());
        }
        return found;
    }

    // Deletes every entry except the log itself, so each case counts set-aside copies from zero.
    void RemoveCopies() const
    {
        for (const auto& item : std::filesystem::directory_iterator(m_folder.Path()))
        {
            if (item.path().filename() != "Ravlin.log")
                std::filesystem::remove(item.path());
        }
    }

    // A closed 4 KiB ring holding count records of the given size.
    void MakeLog(int count, std::size_t size = 100) const
    {
        // Removes any earlier log so the constructor creates a fresh one; the log closes at the
        // end of scope, which leaves flags 0 in the header.
        std::filesystem::remove(LogPath());
        CVrexFileLog log(LogPath(), 4);
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t id = 0;
            // An ASSERT failing here returns only from MakeLog, not from the calling test.
            ASSERT_TRUE(log.Append(Payload(static_cast<std::uint32_t>(i), size), id));
        }
    }

    TempFolder m_folder;
};
} // namespace

TEST_F(VrexFileLogTest, NewLogHasTheLimitsLengthAndAFreshHeader)
{
    {
        // The size argument counts KiB: 1024 gives 1048576 bytes, and the file has that full
        // length straight away. The flags word (index 5) is 3 while the log is open.
        CVrexFileLog log(LogPath(), 1024);
        ASSERT_TRUE(log.bIsOpen());
        const std::string bytes = Bytes();
        EXPECT_EQ(bytes.size(), 1048576u);
        EXPECT_EQ(HeaderOf(bytes), (std::vector<std::uint32_t>{28, 0, 0, 0, 0, 3, 1}));
    }
    // Closing drops the flags to 0, which later opens accept as a log closed properly.
    EXPECT_EQ(HeaderOf(Bytes())[5], 0u) << "flags after closing";
}

TEST_F(VrexFileLogTest, RecordsFollowEachOtherLinkedBothWays)
{
    CVrexFileLog log(LogPath(), 1024);
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_TRUE(log.Append(Payload(1, 10), first));
    ASSERT_TRUE(log.Append(Payload(2, 20), second));
    // The first record starts right after the 28-byte header; the second follows its 24 header and
    // 10 payload bytes, at 62.
    EXPECT_EQ(first, 28u);
    EXPECT_EQ(second, 28u + 24 + 10);

    const std::string bytes = Bytes();
    // Record header words are the start mark, the sequence number, next, previous, the total size
    // (24 + 10 = 34) and, at offset 20, the end mark.
    EXPECT_EQ(bytes.substr(28, 4), std::string("\x01\x01\x00\x00", 4));
    EXPECT_EQ(U32At(bytes, 28 + 4), 1u);     // sequence
    EXPECT_EQ(U32At(bytes, 28 + 8), second); // next
    EXPECT_EQ(U32At(bytes, 28 + 12), 0u);    // previous
    EXPECT_EQ(U32At(bytes, 28 + 16), 34u);   // size
    EXPECT_EQ(bytes.substr(48, 4), std::string("\x02\x02\x00\x00", 4));
    EXPECT_EQ(U32At(bytes, second + 4), 2u);
    EXPECT_EQ(U32At(bytes, second + 8), 0u);
    EXPECT_EQ(U32At(bytes, second + 12), first);
    // After two appends the header holds oldest 28, newest 62, count 2, and a fourth word of 44,
    // which equals the newest record's total size, 24 + 20.
    EXPECT_EQ(HeaderOf(bytes), (std::vector<std::uint32_t>{28, 28, second, 44, 2, 3, 1}));

    std::uint32_t id = 0;
    Blob data;
    // ReadNext reads the record at id and moves id to its next link; 0 after the second read marks
    // the end.
    ASSERT_TRUE(log.ReadNext(id, data));
    EXPECT_EQ(data, Payload(1, 10));
    EXPECT_EQ(id, second);
    ASSERT_TRUE(log.ReadNext(id, data));
    EXPECT_EQ(data, Payload(2, 20));
    EXPECT_EQ(id, 0u);
    id = second;
    // ReadPrevious also reads the record at id, then moves id to its previous link.
    ASSERT_TRUE(log.ReadPrevious(id, data));
    EXPECT_EQ(id, first);
}

TEST_F(VrexFileLogTest, EmptyLogHasNothingToReadAndTheNewestEndsTheWalk)
{
    CVrexFileLog log(LogPath(), 4);
    std::uint32_t id = 0;
    Blob data;
    // With no records, id 0 resolves to nothing in either direction.
    EXPECT_FALSE(log.ReadNext(id, data));
    EXPECT_FALSE(log.ReadPrevious(id, data));

    std::uint32_t newest = 0;
    ASSERT_TRUE(log.Append(Payload(1, 5), newest));
    ASSERT_TRUE(log.Append(Payload(2, 5), newest));
    // Starting from the newest id gives that record and ends the walk at once.
    id = newest;
    ASSERT_TRUE(log.ReadNext(id, data));
    EXPECT_EQ(data, Payload(2, 5));
    EXPECT_EQ(id, 0u);
}

TEST_F(VrexFileLogTest, AWrappedRecordLandsAtTheOldestOffset)
{
    CVrexFileLog log(LogPath(), 4);
    std::vector<std::uint32_t> ids;
    std::uint32_t id = 0;
    for (std::uint32_t i = 0; i < 8; ++i) // 8 x 500 bytes fill 4000 of 4096
    {
        // A record takes 476 + 24 = 500 bytes, so the eighth ends at 28 + 8 * 500 = 4028.
        ASSERT_TRUE(log.Append(Payload(i, 476), id));
        ids.push_back(id);
    }
    ASSERT_EQ(ids.back(), 28u + 7 * 500);
    // The ninth would end at 4528, past 4096, so it wraps to 28 and overwrites the first record
    // instead of growing the file.
    ASSERT_TRUE(log.Append(Payload(8, 476), id));
    EXPECT_EQ(id, 28u);
    EXPECT_EQ(Bytes().size(), 4096u);

    std::uint32_t at = 0;
    Blob data;
    // Going backward, id 0 means the newest record, whose previous link is the eighth record at
    // 3528.
    ASSERT_TRUE(log.ReadPrevious(at, data));
    EXPECT_EQ(data, Payload(8, 476));
    EXPECT_EQ(at, ids.back());
    // The oldest record left is the second one written; the first was dropped.
    const std::vector<Blob> forward = Walk(log, true);
    ASSERT_EQ(forward.size(), 8u);
    EXPECT_EQ(forward.front(), Payload(1, 476));
    // Header word 1 holds the oldest record's offset, now 528.
    EXPECT_EQ(HeaderOf(Bytes())[1], ids[1]);
}

TEST_F(VrexFileLogTest, RandomAppendsKeepTheNewestRecordsInOrder)
{
    CVrexFileLog log(LogPath(), 4);
    std::mt19937 random(7);
    std::deque<Blob> written;
    for (std::uint32_t i = 0; i < 10000; ++i)
    {
        // Mostly small records, now and then one of up to a third of the ring.
        const std::size_t size = random() % 8 == 0 ? random() % 1300 : random() % 200;
        written.push_back(Payload(i, size));
        std::uint32_t id = 0;
        ASSERT_TRUE(log.Append(written.back(), id)) << i;

        // Both walks run after every append, so a broken link shows up at the append that caused
        // it.
        const std::vector<Blob> forward = Walk(log, true);
        const std::vector<Blob> backward = Walk(log, false);
        ASSERT_FALSE(forward.empty()) << i;
        ASSERT_LE(forward.size(), written.size());
        // The log must hold a tail of what was written, in order, and the walk backward must be
        // its exact reverse.
        ASSERT_TRUE(std::equal(forward.begin(), forward.end(), written.end() - forward.size()))
            << "after append " << i;
        ASSERT_TRUE(std::equal(backward.begin(), backward.end(), forward.rbegin(), forward.rend()))
            << "after append " << i;
        // Once the ring is full, no more than two records' room lies unused:
        // the slack before the end and the gap behind the new record.
        std::size_t kept = 0;
        for (const Blob& record : forward)
            kept += record.size() + 24;
        if (written.size() > forward.size())
        {
            // 4096 - 28 = 4068 bytes follow the header; kept records plus two records of at most
            // 1323 bytes must cover them. Kept 1421 fails, since 1421 + 2646 = 4067.
            ASSERT_GE(kept + 2 * (1300 + 24), 4096u - 28) << "after append " << i;
        }
        // Drops what the log no longer holds, so written keeps matching the tail the walk returns.
        while (written.size() > forward.size())
            written.pop_front();
    }
    EXPECT_EQ(Bytes().size(), 4096u);
}

TEST_F(VrexFileLogTest, RecordsLongerThanTheRingAllowsAreRefused)
{
    CVrexFileLog log(LogPath(), 4);
    std::uint32_t id = 0;
    // 4045 + 24 = 4069 bytes would end at 4097, one past the ring, so this record can never fit.
    EXPECT_FALSE(log.Append(Payload(0, 4096 - 51), id));
    ASSERT_TRUE(log.Append(Payload(1, 100), id));
    // With one record in the log a record that does not fit wraps rather than
    // growing the file.
    ASSERT_TRUE(log.Append(Payload(2, 4096 - 52), id));
    EXPECT_EQ(id, 28u);
    EXPECT_EQ(Bytes().size(), 4096u);
    EXPECT_EQ(Walk(log, true), std::vector<Blob>{Payload(2, 4096 - 52)});
}

TEST_F(VrexFileLogTest, ReadsTakeOnlyIdsOfSoundRecords)
{
    CVrexFileLog log(LogPath(), 4);
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // The first record's data looks like a record header claiming more than
    // the file holds after it.
    Blob forged(40, 0);
    // Bytes 0-1 and 20-21 copy the start and end marks; bytes 16-17 give the size 0x0FFF,
    // little-endian.
    forged[0] = forged[1] = 1;
    forged[20] = forged[21] = 2;
    forged[16] = 0xFF;
    forged[17] = 0x0F; // size 4095
    ASSERT_TRUE(log.Append(forged, first));
    ASSERT_TRUE(log.Append(Payload(2, 10), second));

    // These ids point inside the header, into a record, at the forged header in the first payload
    // (first + 24), into the second header, near or past the end, and at the largest 32-bit value;
    // none starts a sound record.
    for (std::uint32_t id :
         {1u, 27u, first + 1, first + 24, second + 4, 4096u - 10, 4096u, 70000u, 0xFFFFFFFFu})
    {
        std::uint32_t at = id;
        Blob data;
        EXPECT_FALSE(log.ReadNext(at, data)) << id;
        EXPECT_FALSE(log.ReadPrevious(at, data)) << id;
        // A refused read leaves id unchanged.
        EXPECT_EQ(at, id);
    }
    std::uint32_t at = second;
    Blob data;
    // The sound id still reads, so the refusals above are not blanket.
    EXPECT_TRUE(log.ReadNext(at, data));
}

TEST_F(VrexFileLogTest, OpeningSetsAsideWhatItCannotUse)
{
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> change;
        const char* marker; // null: the log is kept
    };
    // Word 5 (offset 20) holds the flags. A log with flags 0, or 3 and a sound chain, is kept.
    // Flags 1, a torn record, a size past the file, a wrong back link, a loop, a count that
    // disagrees with the chain, or a short header go to .dirty. A file longer than the limit goes
    // to .size.
    const Case cases[] = {
        {"closed properly", [](std::string&) {}, nullptr},
        {"flags 3, sound chain", [](std::string& b) { SetU32At(b, 20, 3); }, nullptr},
        {"flags 1", [](std::string& b) { SetU32At(b, 20, 1); }, ".dirty."},
        {"flags 3, torn last record",
         [](std::string& b)
         {
             SetU32At(b, 20, 3);
             // U32At(b, 8) is header word 2, the newest record's offset.
             b[U32At(b, 8) + 20] = 0; // end mark of the newest record
         },
         ".dirty."},
        {"flags 3, size past the end",
         [](std::string& b)
         {
             SetU32At(b, 20, 3);
             SetU32At(b, U32At(b, 8) + 16, 5000);
         },
         ".dirty."},
        {"flags 3, broken back link",
         [](std::string& b)
         {
             SetU32At(b, 20, 3);
             // Three 100-byte records sit at 28, 152 and 276, so the newest one's previous link
             // should be 152; pointing it at 28 breaks the chain.
             SetU32At(b, U32At(b, 8) + 12, 28);
         },
         ".dirty."},
        {"flags 3, loop",
         [](std::string& b)
         {
             SetU32At(b, 20, 3);
             // Points the first record's next link at itself.
             SetU32At(b, 28 + 8, 28);
         },
         ".dirty."},
        {"closed properly, count past the chain", [](std::string& b) { SetU32At(b, 16, 9); },
         ".dirty."},
        {"short header", [](std::string& b) { b.resize(20); }, ".dirty."},
        {"larger than the limit", [](std::string& b) { b.append(100, 'x'); }, ".size."},
    };
    for (const Case& c : cases)
    {
        RemoveCopies();
        // Each case starts from a fresh three-record log, so damage never stacks across cases.
        MakeLog(3);
        std::string bytes = Bytes();
        c.change(bytes);
        SetBytes(bytes);
        {
            CVrexFileLog log(LogPath(), 4);
            ASSERT_TRUE(log.bIsOpen()) << c.what;
            EXPECT_EQ(log.SizeLimit(), 4096u);
            // Whatever the case, the opened log has its full 4096-byte length, and it is empty
            // when the old file was set aside.
            EXPECT_EQ(Bytes().size(), 4096u) << c.what;
            EXPECT_EQ(Walk(log, true).size(), c.marker ? 0u : 3u) << c.what;
        }
        for (const char* marker : {".dirty.", ".size."})
        {
            const auto copies = Copies(marker);
            const bool bExpected = c.marker && std::string(c.marker) == marker;
            ASSERT_EQ(copies.size(), bExpected ? 1u : 0u) << c.what << " " << marker;
            if (bExpected)
            {
                // The copy holds the bytes exactly as damaged.
                EXPECT_EQ(m_folder.ReadFile(copies[0].filename().string()), bytes) << c.what;
                // "Ravlin.log.dirty.hh mm ss"
                const std::string name = copies[0].filename().string();
                // Eight characters follow the marker, with a space before the last two.
                EXPECT_EQ(name.size(), std::string("Ravlin.log").size() + std::strlen(marker) + 8);
                EXPECT_EQ(name[name.size() - 3], ' ');
            }
        }
    }
}

TEST_F(VrexFileLogTest, ReadOnlyNeverCreatesAndNeverWrites)
{
    {
        // -1 opens read-only; with no file present the open fails and creates nothing.
        CVrexFileLog log(LogPath(), -1);
        EXPECT_FALSE(log.bIsOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    MakeLog(3);
    std::string bytes = Bytes();
    SetU32At(bytes, 20, 1); // damage is not repaired in read-only mode
    SetBytes(bytes);
    // A read-only open accepts the flags-1 file and walks all three records, where a writer would
    // set the file aside.
    CVrexFileLog log(LogPath(), -1);
    ASSERT_TRUE(log.bIsOpen());
    EXPECT_EQ(log.SizeLimit(), 4096u);
    EXPECT_EQ(Walk(log, true).size(), 3u);
    std::uint32_t id = 0;
    // Append is refused, the bytes stay the same and no copy appears.
    EXPECT_FALSE(log.Append(Payload(9, 5), id));
    EXPECT_EQ(Bytes(), bytes);
    EXPECT_TRUE(Copies(".dirty.").empty());
}

TEST_F(VrexFileLogTest, OneWriterAtATimeAndTheNextWaitsBoundedForTheOneClosing)
{
    auto writer = std::make_unique<CVrexFileLog>(LogPath(), 4);
    ASSERT_TRUE(writer->bIsOpen());
    std::uint32_t id = 0;
    ASSERT_TRUE(writer->Append(Payload(1, 5), id));
    // While the first writer stays open, a second fails both at once and after a 60 ms wait, and
    // it cannot append.
    for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(60)})
    {
        CVrexFileLog second(LogPath(), 4, wait);
        EXPECT_FALSE(second.bIsOpen());
        EXPECT_FALSE(second.Append(Payload(2, 5), id));
    }
    // A read-only open is not blocked by the open writer.
    CVrexFileLog reader(LogPath(), -1);
    EXPECT_EQ(Walk(reader, true).size(), 1u);

    std::thread closing(
        [&writer]
        {
            // The writer closes 150 ms into the next open's 10 s wait, so that open must wait and
            // then succeed.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            writer.reset();
        });
    CVrexFileLog next(LogPath(), 4, std::chrono::seconds(10));
    closing.join();
    ASSERT_TRUE(next.bIsOpen());
    EXPECT_EQ(Walk(next, true), std::vector<Blob>{Payload(1, 5)}) << "the closed log, kept";
}

TEST_F(VrexFileLogTest, AFullArchiveIsSetAsideAndBegunAnew)
{
    // Unlike -1, -4 opens for writing a 4 KiB ring in archive mode.
    CVrexFileLog log(LogPath(), -4);
    std::uint32_t id = 0;
    for (std::uint32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(log.Append(Payload(i, 476), id));
    EXPECT_TRUE(Copies(".archive.").empty());
    // The ninth 500-byte record would end at 4528. Instead of wrapping, the full file is copied
    // aside, closed, and the new log starts with this record at 28 and sequence 1.
    ASSERT_TRUE(log.Append(Payload(8, 476), id));
    EXPECT_EQ(id, 28u);

    const auto copies = Copies(".archive.");
    ASSERT_EQ(copies.size(), 1u);
    const std::string archived = m_folder.ReadFile(copies[0].filename().string());
    EXPECT_EQ(HeaderOf(archived)[4], 8u);  // count
    EXPECT_EQ(HeaderOf(archived)[5], 0u);  // closed properly
    EXPECT_EQ(U32At(Bytes(), 28 + 4), 1u); // the new log's first sequence number
    EXPECT_EQ(Walk(log, true), std::vector<Blob>{Payload(8, 476)});
}

TEST_F(VrexFileLogTest, OddSizeArgumentsLeaveNoFile)
{
    // A size of 0 and one of 4194304 are both refused, and neither leaves a file behind.
    for (int size : {0, 4194304})
    {
        CVrexFileLog log(LogPath(), size);
        EXPECT_FALSE(log.bIsOpen()) << size;
        std::uint32_t id = 0;
        EXPECT_FALSE(log.Append(Payload(1, 1), id));
    }
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(VrexFileLogTest, RandomlyDamagedFilesAreSetAsideOrKeptSound)
{
    // Twelve records of 60 + 24 = 84 bytes sit at 28 + r * 84 and end at 1036.
    MakeLog(12, 60);
    const std::string good = Bytes();
    // Where the structure lies: the header and the twelve record headers.
    std::vector<std::size_t> structure;
    // Collects the offsets of the header and of each record header, so most edits hit fields that
    // opening must check.
    for (std::size_t i = 0; i < 28; ++i)
        structure.push_back(i);
    for (std::size_t r = 0; r < 12; ++r)
        for (std::size_t i = 0; i < 24; ++i)
            structure.push_back(28 + r * 84 + i);

    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round)
    {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e)
        {
            // One edit in four hits any byte and the rest hit structure; a third of the values are
            // 0-3, so links and marks often get small, plausible values.
            const std::size_t at = random() % 4 == 0 ? random() % bytes.size()
                                                     : structure[random() % structure.size()];
            bytes[at] = static_cast<char>(random() % 3 == 0 ? random() % 4 : random());
        }
        // One round in ten also cuts the file at a random shorter length.
        if (random() % 10 == 0)
            bytes.resize(random() % bytes.size());
        RemoveCopies();
        SetBytes(bytes);
        {
            // Random reads on the damaged file through a read-only log; results are ignored, and
            // the reads only have to return.
            CVrexFileLog reader(LogPath(), -1);
            for (int k = 0; k < 20; ++k)
            {
                std::uint32_t id = static_cast<std::uint32_t>(random() % 5000);
                Blob data;
                reader.ReadNext(id, data);
            }
        }
        // A writer must always open, either keeping the file or setting it aside.
        CVrexFileLog log(LogPath(), 4);
        ASSERT_TRUE(log.bIsOpen()) << round;
        const bool bSetAside = !Copies(".dirty.").empty() || !Copies(".size.").empty();
        if (bSetAside)
        {
            EXPECT_TRUE(Walk(log, true).empty()) << round;
        }
        Blob last;
        // Thirty records of up to 299 + 24 bytes, up to 9690 in all, force wrapping over whatever
        // was kept.
        for (std::uint32_t i = 0; i < 30; ++i)
        {
            last = Payload(1000 + i, random() % 300);
            std::uint32_t id = 0;
            ASSERT_TRUE(log.Append(last, id)) << round;
        }
        const std::vector<Blob> forward = Walk(log, true);
        ASSERT_FALSE(forward.empty()) << round;
        EXPECT_EQ(forward.back(), last) << round;
        // The walk backward must reach as many records as the walk forward.
        EXPECT_EQ(Walk(log, false).size(), forward.size()) << round;
        // A kept file that was cut short grows only as records need.
        EXPECT_LE(Bytes().size(), 4096u) << round;
    }
}
