// Receiver calls through the asset server program on the bus answer what
// they answer in the process: the same statuses (failures included) and the
// same records, out values the driver leaves alone kept as the caller had
// them.

#include "korbelhost/bus/KorbelServerProxy.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/KorbelHostCopy.h"
#include "testsupport/LoadedSimulator.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using State = __MIDL_IEMIReceiver_0004;

// Doubles print with %.17g and floats with %.9g, enough digits to round-trip exactly, so any value
// changed on the bus shows as a string difference.
std::string Describe(const State& s)
{
    return CString::Formatted(" state %.17g %.17g %.9g %.9g %.9g %u %d %d [%s]", s.dStartFreq,
                              s.dStopFreq, s.fRBW, s.fVBW, s.fSweepTime, s.nNumTracePoints,
                              s.bAutoRBW, s.eDetector, s.sInput.c_str())
        .str();
}

std::string Status(KSTATUS status)
{
    // Always eight hex digits: status 0x1F gives "0000001F". The comparison loop reads the first
    // eight characters back.
    return CString::Formatted("%08X", status).str();
}

struct Call
{
    // The name only labels a failed comparison; run gets IKorbel too because GetSerialNumber lives
    // there.
    const char* name;
    std::function<std::string(IEMIReceiver&, IKorbel&)> run;
};

// Run in order on one receiver; each answers its status and what it read.
const std::vector<Call>& Calls()
{
    // The list is static so both runs and the failure messages index the same calls in the same
    // order. Order matters: later calls read the state that SetState leaves.
    static const std::vector<Call> calls = {
        {"GetCapabilities",
         [](IEMIReceiver& r, IKorbel&)
         {
             __MIDL_IEMIReceiver_0003 c;
             const KSTATUS status = r.GetCapabilities(&c);
             return Status(status) + CString::Formatted(" %d %d %.17g %.17g %u [%s] %d",
                                                        c.bHasPreamp, c.bTracePointsAdjustable,
                                                        c.dLowFreq, c.dHighFreq, c.nTracePoints,
                                                        c.sInputs.c_str(), c.nMaxLimitSegments)
                                         .str();
         }},
        {"GetFrequencyRange of no input keeps the caller's values",
         [](IEMIReceiver& r, IKorbel&)
         {
             // Start and stop are preset so a driver that leaves them alone shows 1 and 2 in both
             // runs, and the bus must bring back the caller's values.
             double start = 1.0, stop = 2.0;
             const KSTATUS status = r.GetFrequencyRange("Nowhere", start, stop);
             return Status(status) + CString::Formatted(" %.17g %.17g", start, stop).str();
         }},
        {"ReceiverInputFromFreq",
         [](IEMIReceiver& r, IKorbel&)
         {
             // Preset for the same reason: an untouched input must come back as "before".
             CString input = "before";
             const KSTATUS status = r.ReceiverInputFromFreq(1e6, 2e6, input);
             return Status(status) + " " + input.str();
         }},
        {"SetState with no such input",
         [](IEMIReceiver& r, IKorbel&)
         {
             // Apart from the unknown input the state is left default-constructed, the same in
             // both runs.
             State state;
             state.sInput = "Nowhere";
             return Status(r.SetState(&state, 1));
         }},
        {"SetState and GetState",
         [](IEMIReceiver& r, IKorbel&)
         {
             CString input;
             // The status is ignored; only the input picked for 30–40 MHz is used in the state.
             r.ReceiverInputFromFreq(30e6, 40e6, input);
             State state;
             state.dStartFreq = 30e6;
             state.dStopFreq = 40e6;
             state.sInput = input;
             state.eDetector = DETECTOR_PEAK;
             const KSTATUS set = r.SetState(&state, 1);
             State read;
             const KSTATUS got = r.GetState(&read);
             return Status(set) + " " + Status(got) + Describe(read);
         }},
        {"ValidateState of an RBW the receiver lacks",
         [](IEMIReceiver& r, IKorbel&)
         {
             State state;
             r.GetState(&state);
             // With auto RBW off and an RBW of 1.5 the state must be rejected. The parameter is
             // preset to none, so what ValidateState writes, and any change to the state, both
             // show.
             state.bAutoRBW = 0;
             state.fRBW = 1.5f;
             auto parameter = RCV_PARAM_NONE;
             const KSTATUS status = r.ValidateState(&state, &parameter);
             return Status(status) + CString::Formatted(" %d", parameter).str() + Describe(state);
         }},
        {"IncrementParameter",
         [](IEMIReceiver& r, IKorbel&)
         {
             State state;
             r.GetState(&state);
             // The state is changed in place and printed whatever the status.
             const KSTATUS status = r.IncrementParameter(&state, RCV_PARAM_RBW);
             return Status(status) + Describe(state);
         }},
        {"MeasureSignal with the peak detector only",
         [](IEMIReceiver& r, IKorbel&)
         {
             State peak;
             r.GetState(&peak);
             // Distinct negative amplitudes show which fields the driver wrote; the null arguments
             // ask for no detector other than peak.
             __MIDL_IEMIReceiver_0001 signal{48e6, -1.0f, -2.0f, -3.0f, 0.0, 0.0f, 0.0f};
             const KSTATUS status = r.MeasureSignal(&signal, &peak, nullptr, nullptr);
             return Status(status) +
                    CString::Formatted(" %.17g %.9g %.9g %.9g %.17g %.9g %.9g", signal.dFreq,
                                       signal.fPeakAmp, signal.fQPAmp, signal.fAvgAmp,
                                       signal.dFreqUncertainty, signal.fRBW, signal.fVBW)
                        .str();
         }},
        {"SendLimitLine of more segments than the receiver takes",
         [](IEMIReceiver& r, IKorbel&)
         {
             __MIDL_IEMIReceiver_0003 c;
             r.GetCapabilities(&c);
             // One segment over the limit: a maximum of 10 gives 11 identical segments. The cast
             // to size_t comes before the addition.
             std::vector<FREQAMPSEGMENT> line(static_cast<size_t>(c.nMaxLimitSegments) + 1,
                                              FREQAMPSEGMENT{1e6, -40.0f, 2e6, -40.0f});
             return Status(r.SendLimitLine(line.data(), static_cast<int>(line.size()), 0,
                                           INTERPOLATION_LOG, INTERPOLATION_LINEAR, 1));
         }},
        {"GetTrace with no room",
         [](IEMIReceiver& r, IKorbel&)
         {
             // A count of zero gives the driver no room; the count is printed afterwards to see
             // whether it was written.
             float none = 0.0f;
             unsigned int count = 0;
             const KSTATUS status = r.GetTrace(&none, count);
             return Status(status) + CString::Formatted(" %u", count).str();
         }},
        {"GetSerialNumber",
         [](IEMIReceiver&, IKorbel& k)
         {
             CString serial;
             const KSTATUS status = k.GetSerialNumber(serial);
             return Status(status) + " " + serial.str();
         }},
    };
    return calls;
}

std::vector<std::string> RunAll(IEMIReceiver& receiver, IKorbel& korbel)
{
    std::vector<std::string> answers;
    for (const Call& call : Calls())
        answers.push_back(call.run(receiver, korbel));
    return answers;
}
} // namespace

TEST_F(KorbelHostBusTest, ReceiverCallsAnswerThroughTheBusWhatTheyAnswerInTheProcess)
{
    LoadedSimulator local;
    // The in-process answers are the reference the bus answers must match string for string.
    const std::vector<std::string> inProcess = RunAll(*local.receiver, *local.korbel);

    // The server program is started on the fixture bus with the simulator's quick setup before the
    // server proxy is made.
    KorbelHostCopy host(KORBELHOST_PROGRAM, SimulatorInstallation::QUICK_INI);
    ASSERT_TRUE(host.bStart(*m_bus));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
    // Both interfaces come from the one handed-out object, as they do for the local simulator.
    auto* receiver = QueryKorbelInterface<IEMIReceiver>(*object);
    auto* korbel = QueryKorbelInterface<IKorbel>(*object);
    ASSERT_TRUE(receiver && korbel);
    const std::vector<std::string> overBus = RunAll(*receiver, *korbel);

    ASSERT_EQ(overBus.size(), inProcess.size());
    size_t failures = 0;
    for (size_t i = 0; i < overBus.size(); ++i)
    {
        EXPECT_EQ(overBus[i], inProcess[i]) << Calls()[i].name;
        // The leading status is parsed back from hex: "0000001F ..." gives 0x1F. In-process
        // failures are counted so that the equality above provably covers failing statuses too.
        failures += !bDriverSucceeded(
            static_cast<KSTATUS>(std::stoul(inProcess[i].substr(0, 8), nullptr, 16)));
    }
    EXPECT_GE(failures, 3u) << "failing statuses travel too";
    // The object is dropped before the release.
    object.reset();
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
}
