// The asset server program: "--version" (as the only argument) prints its
// description and version and ends; "/RegServer" or "-RegServer" (in any
// case, as the whole rest of the command line) writes its activation file and
// "-UnregServer" removes it, ending with the result; otherwise it serves the
// asset server, with the drivers installed in the folder "drivers" beside it,
// until no client holds it.

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelHostServer.h"
#include "platform/FileSizeLimit.h"

#include <cstdio>
#include <cstring>

namespace
{
// The program's version block, kept in a section of its own so that the
// program file carries it where a reader of the file finds it by name.
[[gnu::used, gnu::section("korbelhost_version")]] constexpr char VERSION_BLOCK[] =
    "FileDescription=KorbelHost Module\0FileVersion=A.01.05.020\0";
constexpr const char* DESCRIPTION = VERSION_BLOCK + std::strlen("FileDescription=");
constexpr const char* VERSION =
    VERSION_BLOCK + sizeof("FileDescription=KorbelHost Module") + std::strlen("FileVersion=");
} // namespace

int main(int argc, char** argv)
{
    file_size_limit::IgnoreSignal();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s %s\n", DESCRIPTION, VERSION);
        return 0;
    }
    const auto found =
        CKorbelHostServer::ScanCommandLine(CKorbelHostServer::CommandLineOf(argc, argv));
    if (const auto exitCode = bus_registration::HandleSwitch(found, korbelhost_bus::SERVICE_NAME))
        return *exitCode;
    return CKorbelHostServer().Run(CKorbelHostServer::InstalledDriverFolder());
}
