// The asset server program: "/RegServer" or "-RegServer" (in any case, as the
// whole rest of the command line) writes its activation file and
// "-UnregServer" removes it, ending with the result; otherwise it serves
// the asset server, with the drivers installed in the folder "drivers"
// beside it, until no client holds it.

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelHostServer.h"

int main(int argc, char** argv)
{
    const auto found =
        CKorbelHostServer::ScanCommandLine(CKorbelHostServer::CommandLineOf(argc, argv));
    if (const auto exitCode = bus_registration::HandleSwitch(found, korbelhost_bus::SERVICE_NAME))
        return *exitCode;
    return CKorbelHostServer().Run(CKorbelHostServer::InstalledDriverFolder());
}
