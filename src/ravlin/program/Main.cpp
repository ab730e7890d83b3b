// The event server program: "-RegServer" or "/RegServer" (in any case)
// writes its activation file and "-UnregServer" removes it, ending with the
// result; otherwise it serves until it is idle.

#include "platform/FileSizeLimit.h"
#include "platform/bus/BusRegistration.h"
#include "ravlin/RavlinServer.h"
#include "ravlindll/RavlinBus.h"

int main(int argc, char** argv)
{
    file_size_limit::IgnoreSignal();
    if (const auto exitCode =
            bus_registration::HandleSwitches(argc, argv, ravlin_bus::SERVICE_NAME))
        return *exitCode;
    return CRavlinServer().Run();
}
