// A client of the asset server in a process of its own, for the bus tests:
// it takes a use of the pooled driver object of the asset named on its
// command line, prints "held <server's unique name> <object path>" and then
// holds it until it is killed.

#include "korbelhost/bus/KorbelObjectProxy.h"
#include "korbelhost/bus/KorbelServerProxy.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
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
    std::printf("held %s %s\n", server->ServerName().c_str(), proxy->Path().c_str());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
