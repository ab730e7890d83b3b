// A client of the asset server in a process of its own, for the bus tests:
// it takes a use of the pooled driver object of the asset named on its
// command line (and, with "control" after the name, the control of it),
// prints "held <server's unique name> <object path>" and then holds it until
// it is killed.

#include "korbelhost/KorbelControl.h"
#include "korbelhost/bus/KorbelObjectProxy.h"
#include "korbelhost/bus/KorbelServerProxy.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool control = argc == 3 && std::string(argv[2]) == "control";
    if (argc != 2 && !control)
        return 2;
    std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
    if (!server)
    {
        std::printf("no server\n");
        return 1;
    }
    std::shared_ptr<IKorbelObject> object;
    const KSTATUS status = server->GetAssetByName(argv[1], object);
    auto* proxy = dynamic_cast<CKorbelObjectProxy*>(object.get());
    if (status != AS_S_OK || !proxy)
    {
        std::printf("failed %08X\n", status);
        return 1;
    }
    if (control)
    {
        const KSTATUS taken = proxy->TakeControl("peer");
        if (taken != ASSET_S_OK)
        {
            std::printf("failed %08X\n", taken);
            return 1;
        }
    }
    std::printf("held %s %s\n", server->ServerName().c_str(), proxy->Path().c_str());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
