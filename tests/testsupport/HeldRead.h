#pragma once
// Another process that holds a read of a database file, or its write lock,
// for as long as a test needs: forked, with the engine's own connection, so
// that nothing it starts outlives it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Another process that holds a read of the file (a transaction begun and a
// row read), or with bWrite its write lock (a write transaction begun), from
// its start until Release.
class HeldRead
{
public:
    explicit HeldRead(const std::string& path, bool bWrite = false)
    {
        int ready[2];
        int go[2];
        // Not handed to any program another thread starts meanwhile, which
        // would keep the pipes open past this process's child.
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(go, O_CLOEXEC), 0);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            sqlite3* db = nullptr;
            int rc = sqlite3_open_v2(
                path.c_str(), &db, bWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(
                    db, bWrite ? "BEGIN IMMEDIATE" : "BEGIN; SELECT count(*) FROM sqlite_master",
                    nullptr, nullptr, nullptr);
            const char state = rc == SQLITE_OK ? 'r' : 'x';
            char byte = 0;
            if (::write(ready[1], &state, 1) == 1)
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR)
                {
                }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        char state = 0;
        EXPECT_EQ(::read(ready[0], &state, 1), 1);
        EXPECT_EQ(state, 'r');
        ::close(ready[0]);
    }
    ~HeldRead() { Release(); }
    void Release()
    {
        if (m_go < 0)
            return;
        const char byte = 'g';
        EXPECT_EQ(::write(m_go, &byte, 1), 1);
        ::close(m_go);
        m_go = -1;
        int status = 0;
        EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
};
