#pragma once
// The simulated receiver loaded for a test: installed in a folder of its own
// with the given INI text, loaded by absolute path, one driver object made,
// its interfaces looked up, and a recording sink advised. Throws
// std::runtime_error when any step fails. The driver object is released
// before its library and its folder.

#include "drivers/SimulatorControl.h"
#include "korbelhost/DriverLibrary.h"
#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "testsupport/RecordingEventSink.h"
#include "testsupport/SimulatorInstallation.h"

#include <memory>
#include <string>

class LoadedSimulator
{
public:
    explicit LoadedSimulator(const std::string& iniText = SimulatorInstallation::QUICK_INI);
    ~LoadedSimulator();
    LoadedSimulator(const LoadedSimulator&) = delete;
    LoadedSimulator& operator=(const LoadedSimulator&) = delete;

    // Gives up the driver object now (its completion thread is joined).
    void Release();

    SimulatorInstallation installation;
    std::shared_ptr<CDriverLibrary> library;
    std::shared_ptr<IKorbelObject> object;
    IKorbel* korbel = nullptr;
    IEMIReceiver* receiver = nullptr;
    ISimulatorControl* control = nullptr;
    std::shared_ptr<RecordingEventSink> sink = std::make_shared<RecordingEventSink>();
    long cookie = 0;
};
