// A stand-in for a GPIB library, for tests. It logs every call with its
// arguments; the function named by fakeGpibReset returns the value given
// there instead of succeeding. ibdev opens descriptor 5. Built twice:
// complete, and without ibonl (FAKE_GPIB_INCOMPLETE).

#include <string>

namespace
{
std::string g_log;
std::string g_failAt;
int g_failValue = 0;

constexpr int CMPL = 0x100; // the status word of a completed call

int Call(const std::string& name, const std::string& arguments, int success)
{
    g_log += name + '(' + arguments + ");";
    return g_failAt == name ? g_failValue : success;
}
} // namespace

extern "C"
{
    __attribute__((visibility("default"))) void fakeGpibReset(const char* failAt, int failValue)
    {
        g_log.clear();
        g_failAt = failAt ? failAt : "";
        g_failValue = failValue;
    }

    __attribute__((visibility("default"))) const char* fakeGpibLog()
    {
        return g_log.c_str();
    }

    __attribute__((visibility("default"))) int ibdev(int board, int pad, int sad, int timo, int eot,
                                                     int eos)
    {
        return Call("ibdev",
                    std::to_string(board) + ',' + std::to_string(pad) + ',' + std::to_string(sad) +
                        ',' + std::to_string(timo) + ',' + std::to_string(eot) + ',' +
                        std::to_string(eos),
                    5);
    }

    __attribute__((visibility("default"))) int ibloc(int ud)
    {
        return Call("ibloc", std::to_string(ud), CMPL);
    }

    __attribute__((visibility("default"))) int ibsre(int ud, int v)
    {
        return Call("ibsre", std::to_string(ud) + ',' + std::to_string(v), CMPL);
    }

#ifndef FAKE_GPIB_INCOMPLETE
    __attribute__((visibility("default"))) int ibonl(int ud, int v)
    {
        return Call("ibonl", std::to_string(ud) + ',' + std::to_string(v), CMPL);
    }
#endif
}
