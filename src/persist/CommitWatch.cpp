#include "persist/CommitWatch.h"

#include "platform/FileSizeLimit.h"
#include "platform/WriteRefusal.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace
{
// The system error of the last call through this layer that failed on this
// thread since a connection began its transaction (0 for a failure that set
// none). The engine's own layer answers with errno as it is when asked,
// which the calls after the failure (an unlock, a look for the journal) have
// changed or left from an earlier one, and the engine does not ask at all
// for a failed commit.
thread_local int t_failedErrno = 0;

// Runs call with errno cleared; a failure keeps the errno it left. A read
// past the end and a lock another connection holds are answers the engine
// expects, no failures.
template <class Call> int Noted(Call call)
{
    errno = 0;
    const int rc = call();
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ && (rc & 0xff) != SQLITE_BUSY)
        t_failedErrno = errno;
    return rc;
}

// A failure of this layer's own, with the system error that tells why.
int Failed(int rc, int err) noexcept
{
    t_failedErrno = err;
    return rc;
}

// The file-control code that sets a connection's watcher (a value of this
// layer's own, passed on to no other layer).
constexpr int FCNTL_WATCH = 0x45574331;

struct WatchRequest
{
    commit_watch::Watcher watcher;
    void* context;
};

// A main file: the engine's own file follows this record in the same block.
struct WatchedFile
{
    sqlite3_file base;
    sqlite3_file* real;
    int lock;
    // The connection wrote into the file since it last took a lock above
    // the shared one.
    bool wrote;
    commit_watch::Watcher watcher;
    void* context;
    sqlite3_filename name;
};

// A transaction's rollback journal that is not yet at its name: its bytes
// in memory until the engine first syncs it, which it does before it writes
// the first page of the transaction into the main file (at the commit, or
// when its cache spills); only then is the file made beside the main file.
// So a transaction undone before it wrote into the file (its commit refused,
// or failed while the journal was made) leaves nothing beside the file, also
// where the folder no longer lets a name go; and a crash before then leaves
// the file as it was. A connection that never syncs (synchronous off) has
// its journal made before its first write into the main file. The engine's
// own file follows this record in the same block, as for a watched file.
struct DeferredJournal
{
    sqlite3_file base;
    sqlite3_file* real; // once made
    sqlite3_filename name;
    sqlite3_filename database; // the main file's name, as its own record has it
    int flags;
    std::vector<unsigned char> bytes;
};

constexpr std::size_t REAL_OFFSET =
    (std::max(sizeof(WatchedFile), sizeof(DeferredJournal)) + alignof(std::max_align_t) - 1) /
    alignof(std::max_align_t) * alignof(std::max_align_t);

// The most the journal's bytes are written in at once.
constexpr std::size_t JOURNAL_PIECE_BYTES = 64 * 1024;

// The sector size the engine's own layer gives a file it knows nothing of.
constexpr int DEFAULT_SECTOR_BYTES = 4096;

sqlite3_vfs g_vfs;

sqlite3_vfs* Real()
{
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

// Makes the journal of the main file of that name when it is still kept in
// memory (below).
int MakeJournalOf(sqlite3_filename database);

// A method that this layer passes on to the engine's own file, kept after a
// record of its own: Call for a main file (NotedCall: a failure's errno kept;
// Writing: a write into the file, its journal made first), Or<Default> for a
// journal, which answers Default while it is kept in memory.
template <auto Method> struct Pass;
using FileMethods = sqlite3_io_methods;
template <class R, class... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...)>
struct Pass<Method>
{
    static R Call(sqlite3_file* file, A... a)
    {
        sqlite3_file* real = reinterpret_cast<WatchedFile*>(file)->real;
        return (real->pMethods->*Method)(real, a...);
    }
    static int NotedCall(sqlite3_file* file, A... a)
    {
        return Noted([&] { return Call(file, a...); });
    }
    static int Writing(sqlite3_file* file, A... a)
    {
        auto* w = reinterpret_cast<WatchedFile*>(file);
        if (const int rc = MakeJournalOf(w->name); rc != SQLITE_OK)
            return rc;
        w->wrote = true;
        return NotedCall(file, a...);
    }
    template <auto Default> static R Or(sqlite3_file* file, A... a)
    {
        sqlite3_file* real = reinterpret_cast<DeferredJournal*>(file)->real;
        return real ? (real->pMethods->*Method)(real, a...) : Default;
    }
};
// A method of the file-system layer passed on to the engine's own.
template <class R, class... A, R (*sqlite3_vfs::*Method)(sqlite3_vfs*, A...)> struct Pass<Method>
{
    static R Call(sqlite3_vfs*, A... a) { return (Real()->*Method)(Real(), a...); }
    static int NotedCall(sqlite3_vfs* vfs, A... a)
    {
        return Noted([&] { return Call(vfs, a...); });
    }
};

// The methods of a watched main file that do more than pass the call on.
int Lock(sqlite3_file* file, int level)
{
    auto* w = reinterpret_cast<WatchedFile*>(file);
    // A transaction begins: no failure of an earlier one is its own.
    if (w->lock == SQLITE_LOCK_NONE)
        t_failedErrno = 0;
    const int rc = Pass<&FileMethods::xLock>::NotedCall(file, level);
    if (rc == SQLITE_OK && level > w->lock)
        w->lock = level;
    return rc;
}
int Unlock(sqlite3_file* file, int level)
{
    auto* w = reinterpret_cast<WatchedFile*>(file);
    // The connection's writes are over and no one else could write since:
    // the watcher reads the file before the lock goes, told whether the
    // journal is still beside the file (its end could not remove it, so the
    // file holds a write that the journal's next reader rolls back).
    if (w->lock == SQLITE_LOCK_EXCLUSIVE && level < SQLITE_LOCK_EXCLUSIVE && w->watcher)
    {
        int left = 0;
        if (Real()->xAccess(Real(), sqlite3_filename_journal(w->name), SQLITE_ACCESS_EXISTS,
                            &left) != SQLITE_OK)
            left = 1;
        w->watcher(w->context, w->real, left != 0);
    }
    const int rc = Pass<&FileMethods::xUnlock>::NotedCall(file, level);
    if (rc == SQLITE_OK)
        w->lock = level;
    if (level <= SQLITE_LOCK_SHARED)
        w->wrote = false;
    return rc;
}
int FileControl(sqlite3_file* file, int op, void* arg)
{
    auto* w = reinterpret_cast<WatchedFile*>(file);
    if (op == FCNTL_WATCH)
    {
        const auto* request = static_cast<const WatchRequest*>(arg);
        w->watcher = request->watcher;
        w->context = request->context;
        return SQLITE_OK;
    }
    return Pass<&FileMethods::xFileControl>::Call(file, op, arg);
}

const sqlite3_io_methods METHODS = {
    3,
    Pass<&FileMethods::xClose>::Call,
    Pass<&FileMethods::xRead>::NotedCall,
    Pass<&FileMethods::xWrite>::Writing,
    Pass<&FileMethods::xTruncate>::Writing,
    Pass<&FileMethods::xSync>::NotedCall,
    Pass<&FileMethods::xFileSize>::Call,
    Lock,
    Unlock,
    Pass<&FileMethods::xCheckReservedLock>::Call,
    FileControl,
    Pass<&FileMethods::xSectorSize>::Call,
    Pass<&FileMethods::xDeviceCharacteristics>::Call,
    Pass<&FileMethods::xShmMap>::Call,
    Pass<&FileMethods::xShmLock>::Call,
    Pass<&FileMethods::xShmBarrier>::Call,
    Pass<&FileMethods::xShmUnmap>::Call,
    Pass<&FileMethods::xFetch>::Call,
    Pass<&FileMethods::xUnfetch>::Call,
};

// Journals this layer never made at their names, closed and not yet
// deleted by the engine: their deletion has nothing to remove.
std::mutex g_unmadeMutex;
std::set<std::string, std::less<>> g_unmade;
// The journals open and still kept in memory.
std::vector<DeferredJournal*> g_inMemory;

// No longer kept in memory: made, or closed.
void Forget(DeferredJournal* j)
{
    std::lock_guard lock(g_unmadeMutex);
    g_inMemory.erase(std::remove(g_inMemory.begin(), g_inMemory.end(), j), g_inMemory.end());
}

DeferredJournal* Journal(sqlite3_file* file)
{
    return reinterpret_cast<DeferredJournal*>(file);
}

// True when the file at path is larger than the file-size limit.
bool bPastLimit(const char* path) noexcept
{
    struct stat info;
    return ::stat(path, &info) == 0 &&
           file_size_limit::bPast(static_cast<std::uint64_t>(info.st_size));
}

// Makes the journal at its name with the bytes kept so far; on failure it
// stays in memory, nothing left at its name. A folder that would not let the
// journal go again (marked, or made read-only, since the transaction began)
// takes none: the transaction fails before anything is written into the
// file, and its undo leaves nothing beside it. Nor does a main file already
// larger than the file-size limit, whose pages past the limit the undo could
// not write back (it would stop half-way, the journal left hot beside a
// file no longer whole), nor a journal larger than the limit: both fail as a
// write past the limit, before anything is written.
int MakeJournal(DeferredJournal* j)
{
    int err = 0;
    if (write_refusal::eOfFolderOf(j->name, err) != write_refusal::REFUSAL::NONE)
        return Failed(SQLITE_IOERR_ACCESS, err);
    if (file_size_limit::bPast(j->bytes.size()) || bPastLimit(j->database))
        return Failed(SQLITE_IOERR_WRITE, EFBIG);
    sqlite3_vfs* real = Real();
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(j) + REAL_OFFSET);
    int out = 0;
    int rc = Noted([&] { return real->xOpen(real, j->name, inner, j->flags, &out); });
    const bool opened = rc == SQLITE_OK;
    // Written in pieces of the size the engine itself writes at most.
    for (std::size_t at = 0; rc == SQLITE_OK && at < j->bytes.size(); at += JOURNAL_PIECE_BYTES)
    {
        const std::size_t n = std::min(JOURNAL_PIECE_BYTES, j->bytes.size() - at);
        rc = Noted(
            [&]
            {
                return inner->pMethods->xWrite(inner, j->bytes.data() + at, static_cast<int>(n),
                                               static_cast<sqlite3_int64>(at));
            });
    }
    if (rc != SQLITE_OK)
    {
        // A failed open may leave its methods set; a failed write a file.
        if (inner->pMethods)
            inner->pMethods->xClose(inner);
        if (opened)
            real->xDelete(real, j->name, 0);
        return rc;
    }
    j->real = inner;
    std::vector<unsigned char>().swap(j->bytes);
    Forget(j);
    std::lock_guard lock(g_unmadeMutex);
    if (const auto unmade = g_unmade.find(std::string_view(j->name)); unmade != g_unmade.end())
        g_unmade.erase(unmade);
    return SQLITE_OK;
}

int MakeJournalOf(sqlite3_filename database)
{
    DeferredJournal* kept = nullptr;
    {
        std::lock_guard lock(g_unmadeMutex);
        for (DeferredJournal* j : g_inMemory)
            if (j->database == database)
                kept = j;
    }
    return kept ? MakeJournal(kept) : SQLITE_OK;
}

int JournalClose(sqlite3_file* file)
{
    DeferredJournal* j = Journal(file);
    int rc = SQLITE_OK;
    if (j->real)
        rc = j->real->pMethods->xClose(j->real);
    else
    {
        Forget(j);
        try
        {
            std::lock_guard lock(g_unmadeMutex);
            g_unmade.insert(j->name);
        }
        catch (const std::bad_alloc&)
        {
            // Its deletion then finds no file and says so.
            rc = SQLITE_OK;
        }
    }
    j->~DeferredJournal();
    return rc;
}
int JournalRead(sqlite3_file* file, void* buffer, int n, sqlite3_int64 offset)
{
    DeferredJournal* j = Journal(file);
    if (j->real)
        return Noted([&] { return j->real->pMethods->xRead(j->real, buffer, n, offset); });
    const auto size = static_cast<sqlite3_int64>(j->bytes.size());
    const sqlite3_int64 have = std::clamp<sqlite3_int64>(size - offset, 0, n);
    if (have > 0)
        std::memcpy(buffer, j->bytes.data() + offset, static_cast<std::size_t>(have));
    if (have == n)
        return SQLITE_OK;
    // As the engine's own layer: what lies past the end reads as zeros.
    std::memset(static_cast<char*>(buffer) + have, 0, static_cast<std::size_t>(n - have));
    return SQLITE_IOERR_SHORT_READ;
}
int JournalWrite(sqlite3_file* file, const void* buffer, int n, sqlite3_int64 offset)
{
    DeferredJournal* j = Journal(file);
    if (j->real)
        return Noted([&] { return j->real->pMethods->xWrite(j->real, buffer, n, offset); });
    try
    {
        const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(n);
        if (j->bytes.size() < end)
            j->bytes.resize(end);
    }
    catch (const std::bad_alloc&)
    {
        return Failed(SQLITE_IOERR_NOMEM, ENOMEM);
    }
    std::memcpy(j->bytes.data() + offset, buffer, static_cast<std::size_t>(n));
    return SQLITE_OK;
}
int JournalTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    DeferredJournal* j = Journal(file);
    if (j->real)
        return Noted([&] { return j->real->pMethods->xTruncate(j->real, size); });
    if (static_cast<sqlite3_int64>(j->bytes.size()) > size)
        j->bytes.resize(static_cast<std::size_t>(size));
    return SQLITE_OK;
}
int JournalSync(sqlite3_file* file, int flags)
{
    DeferredJournal* j = Journal(file);
    if (!j->real)
    {
        const int rc = MakeJournal(j);
        if (rc != SQLITE_OK)
            return rc;
    }
    return Noted([&] { return j->real->pMethods->xSync(j->real, flags); });
}
int JournalFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    DeferredJournal* j = Journal(file);
    if (j->real)
        return j->real->pMethods->xFileSize(j->real, size);
    *size = static_cast<sqlite3_int64>(j->bytes.size());
    return SQLITE_OK;
}
int JournalCheckReservedLock(sqlite3_file* file, int* out)
{
    DeferredJournal* j = Journal(file);
    if (j->real)
        return j->real->pMethods->xCheckReservedLock(j->real, out);
    *out = 0;
    return SQLITE_OK;
}

const sqlite3_io_methods JOURNAL_METHODS = {
    1,
    JournalClose,
    JournalRead,
    JournalWrite,
    JournalTruncate,
    JournalSync,
    JournalFileSize,
    Pass<&FileMethods::xLock>::Or<SQLITE_OK>,
    Pass<&FileMethods::xUnlock>::Or<SQLITE_OK>,
    JournalCheckReservedLock,
    Pass<&FileMethods::xFileControl>::Or<SQLITE_NOTFOUND>,
    Pass<&FileMethods::xSectorSize>::Or<DEFAULT_SECTOR_BYTES>,
    Pass<&FileMethods::xDeviceCharacteristics>::Or<0>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A new rollback journal is kept in memory until it is synced; one that is
// at its name already (a hot journal being rolled back, or one kept between
// transactions) is the engine's own file.
bool bDefer(const char* name, int flags)
{
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL) || !(flags & SQLITE_OPEN_CREATE) || !name)
        return false;
    int there = 1;
    return Real()->xAccess(Real(), name, SQLITE_ACCESS_EXISTS, &there) == SQLITE_OK && !there;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* real = Real();
    if (bDefer(name, flags))
    {
        auto* j = new (file) DeferredJournal{
            {&JOURNAL_METHODS}, nullptr, name, sqlite3_filename_database(name), flags, {}};
        try
        {
            std::lock_guard lock(g_unmadeMutex);
            g_inMemory.push_back(j);
            if (outFlags)
                *outFlags = flags;
            return SQLITE_OK;
        }
        catch (const std::bad_alloc&)
        {
            // Not kept in memory: the engine's own file.
            j->~DeferredJournal();
        }
    }
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return Noted([&] { return real->xOpen(real, name, file, flags, outFlags); });
    auto* w = reinterpret_cast<WatchedFile*>(file);
    std::memset(w, 0, sizeof *w);
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + REAL_OFFSET);
    const int rc = Noted([&] { return real->xOpen(real, name, inner, flags, outFlags); });
    // The engine's layer leaves its methods set, or null, whether or not the
    // open succeeded; closing goes through them.
    if (!inner->pMethods)
        return rc;
    w->real = inner;
    w->name = name;
    w->base.pMethods = &METHODS;
    return rc;
}

// A journal made neither at its name nor ever after has nothing to remove.
int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    {
        std::lock_guard lock(g_unmadeMutex);
        if (const auto unmade = g_unmade.find(std::string_view(name)); unmade != g_unmade.end())
        {
            g_unmade.erase(unmade);
            return SQLITE_OK;
        }
    }
    return Noted([&] { return Real()->xDelete(Real(), name, syncDir); });
}

void Register()
{
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(REAL_OFFSET) + real->szOsFile;
    g_vfs.mxPathname = real->mxPathname;
    g_vfs.zName = "emi-commit-watch";
    g_vfs.pAppData = real;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Pass<&sqlite3_vfs::xAccess>::NotedCall;
    g_vfs.xFullPathname = Pass<&sqlite3_vfs::xFullPathname>::Call;
    g_vfs.xDlOpen = Pass<&sqlite3_vfs::xDlOpen>::Call;
    g_vfs.xDlError = Pass<&sqlite3_vfs::xDlError>::Call;
    g_vfs.xDlSym = Pass<&sqlite3_vfs::xDlSym>::Call;
    g_vfs.xDlClose = Pass<&sqlite3_vfs::xDlClose>::Call;
    g_vfs.xRandomness = Pass<&sqlite3_vfs::xRandomness>::Call;
    g_vfs.xSleep = Pass<&sqlite3_vfs::xSleep>::Call;
    g_vfs.xCurrentTime = Pass<&sqlite3_vfs::xCurrentTime>::Call;
    g_vfs.xGetLastError = [](sqlite3_vfs*, int, char*) { return t_failedErrno; };
    g_vfs.xCurrentTimeInt64 = Pass<&sqlite3_vfs::xCurrentTimeInt64>::Call;
    sqlite3_vfs_register(&g_vfs, 0);
}
} // namespace

namespace commit_watch
{
const char* Name()
{
    static std::once_flag once;
    std::call_once(once, Register);
    return g_vfs.zName;
}

int nFailedErrno() noexcept
{
    return t_failedErrno;
}

bool bWroteUnderLock(sqlite3_file* file) noexcept
{
    return file && file->pMethods == &METHODS && reinterpret_cast<WatchedFile*>(file)->wrote;
}

bool bWatch(sqlite3* connection, Watcher watcher, void* context) noexcept
{
    WatchRequest request{watcher, context};
    return connection &&
           sqlite3_file_control(connection, "main", FCNTL_WATCH, &request) == SQLITE_OK;
}
} // namespace commit_watch
