#pragma once
// The lab's tests the two-program tests give their programs, written into a
// program's data folder as a user's saved test: the simulated sweep test's
// parts (the path "Path 1" with the simulated receiver "Rx", a sweep
// writing "Scan") with the lab's band, and a signal to measure at the
// simulated emitter. Header-only.

#include "ordovan/Signal.h"
#include "persist/DB.h"
#include "processes/askel/PromptProcess.h"
#include "support/ReceiverState.h"
#include "testsupport/SimulatedSweepTest.h"
#include "vistal/DefaultTrees.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lab_tests
{
namespace fs = std::filesystem;

// A lab's band: 30 to 200 MHz on the simulated receiver "Rx" with a
// resolution bandwidth of 1 MHz and a fixed sweep time (the simulator runs
// at the instrument's own times).
inline void AddLabBand(CCompositeSweepProcess& sweep, float sweepTime)
{
    CReceiverState& state = simulated_sweep::AddBand(sweep, 30e6, 200e6)->GetReceiverState(0);
    state.SetAutoRBW(false);
    state.SetRBW(1e6f);
    state.SetAutoSweepTime(false);
    state.SetSweepTime(sweepTime);
}

// A lab's test in home's data folder, as build makes it from the simulated
// sweep test's parts, with a signal to measure at the simulated emitter.
inline std::string WriteTest(const fs::path& home,
                             const std::function<void(const simulated_sweep::Parts&)>& build)
{
    const fs::path folder = home / "data" / "Z3107K";
    fs::create_directories(folder);
    const std::string path = (folder / "Lab.tdb").string();
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    build(simulated_sweep::Build(*test));
    test->Insert(new CSignal(48e6, -62.0f));
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Create(path, true);
    test->Save(&db, true, true);
    db.SetRootOID(test->GetOID());
    db.Close();
    return path;
}

// The lab's band swept twenty times at 2 s a sweep, so that the run lasts
// long enough for another program to start and use the receiver meanwhile.
inline std::string WriteLabTest(const fs::path& home)
{
    return WriteTest(home,
                     [](const simulated_sweep::Parts& parts)
                     {
                         AddLabBand(*parts.pSweep, 2.0f);
                         parts.pSweep->SetNumSweeps(20);
                     });
}

// The lab's test with a prompt box after its sweep: a program running it
// holds the receiver until the prompt is answered, however soon its sweep
// ends. The band is swept eight times at 2 s a sweep: another program
// started once the run sweeps is told while it sweeps (it takes a second
// or so idle, some seconds on a loaded machine), and the prompt holds the
// receiver for the rest.
inline std::string WriteLabTestWithAPrompt(const fs::path& home)
{
    return WriteTest(home,
                     [](const simulated_sweep::Parts& parts)
                     {
                         AddLabBand(*parts.pSweep, 2.0f);
                         parts.pSweep->SetNumSweeps(8);
                         auto* prompt = new CPromptProcess;
                         prompt->SetName("Prompt");
                         prompt->SetMessage("Turn the antenna");
                         parts.pSequence->AddSubNode(prompt);
                     });
}

// A sequence of a sweep of the lab's band ("Scan"), a prompt box and a
// second sweep of that band ("Scan 2").
inline std::string WriteSequenceWithAPrompt(const fs::path& home)
{
    return WriteTest(home,
                     [](const simulated_sweep::Parts& parts)
                     {
                         AddLabBand(*parts.pSweep, 0.5f);
                         auto* prompt = new CPromptProcess;
                         prompt->SetName("Prompt");
                         prompt->SetMessage("Turn the antenna");
                         parts.pSequence->AddSubNode(prompt);
                         auto* second = new CCompositeSweepProcess;
                         second->SetName("Sweep 2");
                         second->SetOutputTraceName("Scan 2");
                         parts.pSequence->AddSubNode(second);
                         AddLabBand(*second, 0.5f);
                     });
}

} // namespace lab_tests
