// A stand-in for a program of a user's desktop session that owns a name on
// the session bus (an editor's service, say), for the check of the bus
// clean-up (check-bus-cleanup.sh). It takes the name given, prints "owned"
// once the bus has given it, and holds it until a signal ends it.
// Usage: bus_name_holder <bus name>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <bus name>\n", argv[0]);
        return 2;
    }
    try
    {
        const std::unique_ptr<sdbus::IConnection> connection =
            sdbus::createSessionBusConnection(argv[1]);
        std::printf("owned\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
}
