/*
 * Loads the simulated receiver from its own installation, makes one driver object, looks up its
 * three interfaces and advises the recording sink, throwing std::runtime_error at the first step
 * that fails. Release clears the interface pointers before it drops the object they were taken
 * from.
 */
#include "testsupport/LoadedSimulator.h"

#include <stdexcept>

LoadedSimulator::LoadedSimulator(const std::string& iniText) : installation(iniText)
{
    CDriverLibrary::LoadError error = CDriverLibrary::LoadError::None;
    CString reason;
    // When no library comes back, reason supplies the text of the exception.
    library = CDriverLibrary::Load(installation.PluginPath(), error, &reason);
    if (!library)
        throw std::runtime_error("simulator not loaded: " + reason.str());
    object = library->CreateObject();
    if (!object)
        throw std::runtime_error("simulator made no driver object");
    korbel = QueryKorbelInterface<IKorbel>(*object);
    receiver = QueryKorbelInterface<IEMIReceiver>(*object);
    control = QueryKorbelInterface<ISimulatorControl>(*object);
    if (!korbel || !receiver || !control)
        throw std::runtime_error("simulator lacks an interface");
    if (object->Advise(sink, cookie) != ASSET_S_OK)
        throw std::runtime_error("sink not advised");
}

LoadedSimulator::~LoadedSimulator()
{
    Release();
}

void LoadedSimulator::Release()
{
    // These were looked up from the object reset below, so they are cleared first and none points
    // at a released object.
    korbel = nullptr;
    receiver = nullptr;
    control = nullptr;
    object.reset();
}
