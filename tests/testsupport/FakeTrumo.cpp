// A stand-in for the maker's instrument I/O library, for tests. It logs every
// call and fails the step named by fakeTrumoFailAt. Built twice: complete, and
// without trumoUnlock (FAKE_TRUMO_INCOMPLETE).

#include <cstring>
#include <string>

namespace
{
std::string g_log;
std::string g_failAt;

int Step(const char* name, long session)
{
    g_log += name;
    g_log += '(' + std::to_string(session) + ");";
    return g_failAt == name ? -1 : 0;
}
} // namespace

extern "C"
{
    __attribute__((visibility("default"))) void fakeTrumoReset(const char* failAt)
    {
        g_log.clear();
        g_failAt = failAt ? failAt : "";
    }

    __attribute__((visibility("default"))) const char* fakeTrumoLog()
    {
        return g_log.c_str();
    }

    __attribute__((visibility("default"))) long trumoOpen(const char* address)
    {
        g_log += "open(" + std::string(address) + ");";
        return g_failAt == "open" ? 0 : 17;
    }

    __attribute__((visibility("default"))) int trumoLock(long session)
    {
        return Step("lock", session);
    }

    __attribute__((visibility("default"))) int trumoLocal(long session)
    {
        return Step("local", session);
    }

    __attribute__((visibility("default"))) int trumoRemote(long session)
    {
        return Step("remote", session);
    }

#ifndef FAKE_TRUMO_INCOMPLETE
    __attribute__((visibility("default"))) int trumoUnlock(long session)
    {
        return Step("unlock", session);
    }
#endif

    __attribute__((visibility("default"))) int trumoClose(long session)
    {
        return Step("close", session);
    }
}
