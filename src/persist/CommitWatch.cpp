#include "persist/CommitWatch.h"

#include <cstddef>
#include <cstring>
#include <mutex>

namespace
{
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
};

constexpr std::size_t REAL_OFFSET = (sizeof(WatchedFile) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_vfs g_vfs;

sqlite3_vfs* Real()
{
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

sqlite3_file* Inner(sqlite3_file* file)
{
    return reinterpret_cast<WatchedFile*>(file)->real;
}

// The methods of a watched main file: each goes on to the engine's own file.
int Close(sqlite3_file* file)
{
    return Inner(file)->pMethods->xClose(Inner(file));
}
int Read(sqlite3_file* file, void* buffer, int n, sqlite3_int64 offset)
{
    return Inner(file)->pMethods->xRead(Inner(file), buffer, n, offset);
}
int Write(sqlite3_file* file, const void* buffer, int n, sqlite3_int64 offset)
{
    reinterpret_cast<WatchedFile*>(file)->wrote = true;
    return Inner(file)->pMethods->xWrite(Inner(file), buffer, n, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    reinterpret_cast<WatchedFile*>(file)->wrote = true;
    return Inner(file)->pMethods->xTruncate(Inner(file), size);
}
int Sync(sqlite3_file* file, int flags)
{
    return Inner(file)->pMethods->xSync(Inner(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return Inner(file)->pMethods->xFileSize(Inner(file), size);
}
int Lock(sqlite3_file* file, int level)
{
    auto* w = reinterpret_cast<WatchedFile*>(file);
    const int rc = w->real->pMethods->xLock(w->real, level);
    if (rc == SQLITE_OK && level > w->lock)
        w->lock = level;
    return rc;
}
int Unlock(sqlite3_file* file, int level)
{
    auto* w = reinterpret_cast<WatchedFile*>(file);
    // The connection's writes are over and no one else could write since:
    // the watcher reads the file before the lock goes.
    if (w->lock == SQLITE_LOCK_EXCLUSIVE && level < SQLITE_LOCK_EXCLUSIVE && w->watcher)
        w->watcher(w->context, w->real);
    const int rc = w->real->pMethods->xUnlock(w->real, level);
    if (rc == SQLITE_OK)
        w->lock = level;
    if (level <= SQLITE_LOCK_SHARED)
        w->wrote = false;
    return rc;
}
int CheckReservedLock(sqlite3_file* file, int* out)
{
    return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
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
    return w->real->pMethods->xFileControl(w->real, op, arg);
}
int SectorSize(sqlite3_file* file)
{
    return Inner(file)->pMethods->xSectorSize(Inner(file));
}
int DeviceCharacteristics(sqlite3_file* file)
{
    return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file));
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** p)
{
    return Inner(file)->pMethods->xShmMap(Inner(file), region, size, extend, p);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return Inner(file)->pMethods->xShmLock(Inner(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file)
{
    Inner(file)->pMethods->xShmBarrier(Inner(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return Inner(file)->pMethods->xShmUnmap(Inner(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int n, void** p)
{
    return Inner(file)->pMethods->xFetch(Inner(file), offset, n, p);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* p)
{
    return Inner(file)->pMethods->xUnfetch(Inner(file), offset, p);
}

const sqlite3_io_methods METHODS = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* real = Real();
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return real->xOpen(real, name, file, flags, outFlags);
    auto* w = reinterpret_cast<WatchedFile*>(file);
    std::memset(w, 0, sizeof *w);
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + REAL_OFFSET);
    const int rc = real->xOpen(real, name, inner, flags, outFlags);
    // The engine's layer leaves its methods set, or null, whether or not the
    // open succeeded; closing goes through them.
    if (!inner->pMethods)
        return rc;
    w->real = inner;
    w->base.pMethods = &METHODS;
    return rc;
}

// The rest of the file-system layer goes on to the engine's own, with its
// own record.
int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    return Real()->xDelete(Real(), name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return Real()->xAccess(Real(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return Real()->xFullPathname(Real(), name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name)
{
    return Real()->xDlOpen(Real(), name);
}
void DlError(sqlite3_vfs*, int n, char* out)
{
    Real()->xDlError(Real(), n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return Real()->xDlSym(Real(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle)
{
    Real()->xDlClose(Real(), handle);
}
int Randomness(sqlite3_vfs*, int n, char* out)
{
    return Real()->xRandomness(Real(), n, out);
}
int Sleep(sqlite3_vfs*, int microseconds)
{
    return Real()->xSleep(Real(), microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out)
{
    return Real()->xCurrentTime(Real(), out);
}
int GetLastError(sqlite3_vfs*, int n, char* out)
{
    return Real()->xGetLastError ? Real()->xGetLastError(Real(), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return Real()->xCurrentTimeInt64(Real(), out);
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
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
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
