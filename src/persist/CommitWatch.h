#pragma once
// commit_watch: the engine's files opened through a thin layer over its own
// file layer (a file-system shim, "emi-commit-watch", forwarding every call)
// that tells a watcher when the connection's own writes into its main file
// are over while the connection still holds the file's write lock. The
// rollback journal writes a commit (or the undo of a transaction that had
// written pages) under the file's exclusive lock and lets it go right after;
// the watcher is called just before that lock goes, so that what it reads of
// the file (its header, size and times) is exactly what this connection
// wrote: no other connection or program going through the engine can have
// written anything since. A file kept in a write-ahead log is written by
// checkpoints under the log's own locks and is not reported.
//
// A new rollback journal of any connection opened through the layer is kept
// in memory until the engine first syncs it, just before the transaction's
// first page goes into the main file, and only then made at its name, where
// its folder still lets a name go again (write_refusal: not made read-only,
// immutable or append-only meanwhile; else the sync fails): a transaction
// undone before it wrote into the file leaves no journal beside it. Nor is a
// journal made for a main file already larger than the process's file-size
// limit, or one that would itself be larger: the sync fails as a write past
// the limit (EFBIG), before anything goes into the main file, whose undo
// could not be written back past the limit.
//
// The system error of a failure (nFailedErrno, and what the engine is told
// as sqlite3_system_errno) is that of the failed call through this layer
// itself (or the reason of a refusal of its own), kept per thread from the
// moment a connection begins a transaction; never the errno that later
// calls left, nor one of an earlier transaction.
//
// The watcher runs inside the engine's call: it may read the file through
// the handle it is given (its methods) and ask the file system about the
// path, never call the connection. Only the connection's main file is
// watched; journals and logs go straight to the engine's own layer. Any
// thread (a connection is used by one thread at a time).

#include <sqlite3.h>

namespace commit_watch
{
// The name to open connections with (sqlite3_open_v2's last argument); the
// layer is registered, not as the default, on the first call.
const char* Name();

// Called with the main file's handle, the watcher's context and whether the
// file's journal is still beside it (a write that could not end, which the
// journal's next reader rolls back).
using Watcher = void (*)(void* context, sqlite3_file* file, bool bJournalLeft);

// The system error (errno) of the last call through the layer that failed
// on this thread in the transaction under way or last ended; 0 when none
// failed, or when the failure set none.
int nFailedErrno() noexcept;

// True when the connection wrote into its main file (file, the handle the
// engine gives for it) since it last took the write lock: a transaction
// that spilled pages before its commit.
bool bWroteUnderLock(sqlite3_file* file) noexcept;

// Watches the connection's main file from now on (null stops watching).
// False when the connection's file was not opened through this layer.
bool bWatch(sqlite3* connection, Watcher watcher, void* context) noexcept;
} // namespace commit_watch
