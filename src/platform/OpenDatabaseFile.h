#pragma once
// COpenDatabaseFile: a file this process has open as a database, registered
// for as long as the connection is open, so that nothing else in the
// process opens and closes a descriptor of it. Closing any descriptor of a
// file drops every POSIX lock this process holds on it, and the database
// engine holds such locks on the files it has open: on the main file (while
// it reads, and for as long as it is connected to a file kept in a
// write-ahead log) and on the log's shared-memory index "<path>-shm". The
// database layer registers the file right after its connection opened it
// and ends the registration once the connection is closed; a reader of
// files the user names (regular_file) asks bIsOpen before it opens a file
// and gives back every descriptor it opened through Close.
//
// Data: one list for the process, one entry per registration (a file that
// two connections have open is in it twice): the main file's identity
// (device and inode, by stat of the path the engine opened) and that path,
// by which the index beside it is found when a file is looked up (the
// engine makes and removes the index as the log comes and goes); and the
// descriptors Close kept, each closed once no registration of its file is
// left.
//
// Threads: any thread; one mutex guards the list. A registration has one
// owner.

#include <cstdint>

#include <sys/stat.h>

class COpenDatabaseFile
{
public:
    COpenDatabaseFile() = default;
    ~COpenDatabaseFile() { Unregister(); }
    COpenDatabaseFile(const COpenDatabaseFile&) = delete;
    COpenDatabaseFile& operator=(const COpenDatabaseFile&) = delete;

    // Registers the database file at path, which a connection has just
    // opened, in place of this object's former registration: path is the
    // name the engine has for the file, beside which it keeps the index.
    // Nothing is registered when path is null or empty or names no file now.
    void Register(const char* path);
    // Ends the registration once the connection is closed; descriptors kept
    // of the file are closed when no other registration has it.
    void Unregister() noexcept;

    // Whether the file info describes is one a registered connection has
    // open, or the shared-memory index beside one.
    static bool bIsOpen(const struct stat& info);
    // Closes a descriptor, of the file info describes, that a reader opened.
    // A descriptor of a file that bIsOpen is kept open instead until the
    // last registration of that file has ended, for closing it earlier
    // would drop the engine's locks.
    static void Close(int fd, const struct stat& info) noexcept;

private:
    std::uint64_t m_nEntry = 0; // the serial of the registration's entry in the list; 0: none
};
