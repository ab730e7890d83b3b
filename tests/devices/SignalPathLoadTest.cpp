// Loading a path's corrections into its receiver, against the simulated
// receiver's call recording and the corrections it then applies.

#include "LibraryFixture.h"
#include "devices/ReceiverRequestHold.h"
#include "testsupport/Frequencies.h"
#include "testsupport/HeadlessLoop.h"
#include "units/NoValueMarks.h"

// Adds a simulated receiver to the library fixture. The test also holds its own use of that
// receiver's pooled driver, so it can switch on call recording and read back which correction
// calls the path made.
class SignalPathLoadTest : public LibraryFixture
{
protected:
    // With Correction Points=100 the receiver accepts 100 points. That is the line between the
    // exact cases and the resampled cases below: a 100-frequency table fits, a 101-frequency one
    // does not.
    SignalPathLoadTest() : LibraryFixture("[Simulator]\nTime Scale=0\nCorrection Points=100\n") {}

    void SetUp() override
    {
        LibraryFixture::SetUp();
        // The receiver must be in the library before its driver can be fetched by name.
        m_pReceiver = AddReceiver("Rx");
        // A use of the pooled driver held by the test, recording its calls.
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
        // m_pControl points into the object that m_held keeps alive, so it is usable only while
        // m_held is set. LetGoOfTheDriver clears both together.
        m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        // Recording starts only after setup, so the record holds just the calls made by the test.
        m_pControl->SetRecording(true);
    }
    void TearDown() override
    {
        // Returns the driver before the fixture tears the library down. A test that already let go
        // makes this a no-op.
        LetGoOfTheDriver();
        LibraryFixture::TearDown();
    }
    void LetGoOfTheDriver()
    {
        // An empty m_held means the driver was already returned. Calling this twice does nothing
        // more, so a test may let go early and TearDown still calls it safely.
        if (!m_held)
            return;
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        m_pControl = nullptr;
    }

    // A path of the receiver and the devices, not in the library.
    std::unique_ptr<CSignalPath> Path(const std::vector<CTreeNode*>& devices)
    {
        // The receiver link goes in ahead of the devices, so the receiver is always the path's
        // first sub-node.
        auto path = std::make_unique<CSignalPath>();
        path->SetName("Bench Path");
        path->CFolder::AddSubNode(Link(m_pReceiver));
        for (CTreeNode* device : devices)
            path->CFolder::AddSubNode(device);
        return path;
    }

    // The correction calls recorded since the last look.
    std::vector<std::string> Loads()
    {
        std::vector<std::string> loads;
        // Keeps operations whose name contains Correction but drops SetCorrection, which
        // CorrectionAt calls itself. Each entry is the name plus a space and the arguments when
        // there are any, e.g. "SendAmpCorrection count=3 scale=1532 units=0 set=1".
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            if (call.sOperation.Find("Correction") >= 0 && call.sOperation != "SetCorrection")
                loads.push_back(
                    (call.sOperation + (call.sArguments.IsEmpty() ? "" : " ") + call.sArguments)
                        .str());
        // Clearing after each read makes a call return only what happened since the previous one.
        // That is why the tests call Loads() once before acting, to drop older records.
        m_pControl->ClearRecordedCalls();
        return loads;
    }

    // The correction the receiver now adds at freq, read under a request's
    // hold of the test's own.
    float CorrectionAt(double freq)
    {
        CObject request;
        // The hold spans both measurements and ends when the function returns. The local request
        // object is the holder.
        const CReceiverRequestHold hold(*m_pReceiver, &request);
        __MIDL_IEMIReceiver_0004 state;
        // The receiver's current state is passed as the peak-detector settings for the
        // measurements.
        m_pReceiver->GetState(&state);
        auto measure = [&](int correction)
        {
            m_pReceiver->SetCorrection(correction);
            // Only the frequency is given. NOVAL and NOFREQ leave the readings and the uncertainty
            // unset.
            __MIDL_IEMIReceiver_0001 signal{freq, NOVAL, NOVAL, NOVAL, NOFREQ, 0, 0};
            m_pReceiver->MeasureSignal(&signal, &state, nullptr, nullptr);
            return signal.fPeakAmp;
        };
        // Measuring with correction on and then off makes the difference exactly what the loaded
        // tables add, whatever the simulated level there. The receiver is left with correction
        // off.
        const float corrected = measure(1);
        return corrected - measure(0);
    }

    bool bReceiverIsFree() { return LibraryFixture::bReceiverIsFree(*m_pReceiver); }

    CEMIReceiver* m_pReceiver = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    // Raw pointer into the held driver object, owned through m_held.
    ISimulatorControl* m_pControl = nullptr;
};

TEST_F(SignalPathLoadTest, ExactAtTheTableFrequenciesUpToWhatTheReceiverAcceptsElseResampled)
{
    // Every load first asks how many points the receiver takes and clears its tables, whatever
    // follows.
    const std::string loadsBefore[] = {"GetAvailAmpCorrectionPoints", "ClearAmpCorrection"};
    struct Case
    {
        const char* what;
        std::vector<CTreeNode*> devices;
        std::vector<std::string> sent;
        double at;        // MHz
        float correction; // the receiver's correction there
    };
    // Expected corrections add across devices: 5 + 1 = 6 at 25 MHz for transducer and cable, 5 +
    // 0.5 = 5.5 with the LISN, 1 + 2 = 3 for the two cables. A resampled LISN is sent with set=1,
    // the transducer's set, even when no transducer is present.
    const Case cases[] = {
        {"100 frequencies: exact",
         {NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 109 * MHz, 1.0f, 100))},
         {"SendAmpCorrection count=100 scale=1532 units=0 set=2"},
         50,
         1.0f},
        {"101 frequencies: resampled",
         {NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 110 * MHz, 1.0f, 101))},
         {"SendAmpCorrection count=100 scale=1532 units=41 set=2"},
         50,
         1.0f},
        {"transducer and cable, exact in their sets",
         {NewDevice("Transducer", CDevice::TYPE_TRANSDUCER, Flat(1 * MHz, 50 * MHz, 5.0f, 3)),
          NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 1.0f))},
         {"SendAmpCorrection count=3 scale=1532 units=0 set=1",
          "SendAmpCorrection count=3 scale=1532 units=0 set=2"},
         25,
         6.0f},
        {"a LISN loaded exactly goes with the devices",
         {NewDevice("LISN", CDevice::TYPE_LISN, Flat(0.15 * MHz, 30 * MHz, 0.5f, 3))},
         {"SendAmpCorrection count=3 scale=1532 units=0 set=2"},
         10,
         0.5f},
        {"a LISN resampled goes with the transducer",
         {NewDevice("Transducer", CDevice::TYPE_TRANSDUCER, Flat(1 * MHz, 50 * MHz, 5.0f)),
          NewDevice("LISN", CDevice::TYPE_LISN, Flat(1 * MHz, 50 * MHz, 0.5f, 101))},
         {"SendAmpCorrection count=100 scale=1532 units=0 set=1",
          "SendAmpCorrection count=100 scale=1532 units=41 set=2"},
         25,
         5.5f},
        {"a LISN resampled without a transducer still reaches the receiver",
         {NewDevice("LISN", CDevice::TYPE_LISN, Flat(1 * MHz, 50 * MHz, 0.5f, 101))},
         {"SendAmpCorrection count=100 scale=1532 units=0 set=1",
          "SendAmpCorrection count=100 scale=1532 units=41 set=2"},
         25,
         0.5f},
        {"tables of two scales: resampled on the first scale",
         {NewDevice("Cable A", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 1.0f)),
          NewDevice("Cable B", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 2.0f),
                    INTERPOLATION_LOG)},
         {"SendAmpCorrection count=100 scale=1532 units=41 set=2"},
         50,
         3.0f},
        {"only empty tables: cleared, nothing sent",
         {NewDevice("Cable", CDevice::TYPE_CABLE, {})},
         {},
         50,
         0.0f},
    };
    for (const Case& c : cases)
    {
        auto path = Path(c.devices);
        // Drops records left by setup or the previous case.
        Loads();
        path->SendAmpCorrection(&m_root, NOFREQ, NOFREQ);
        std::vector<std::string> expected(std::begin(loadsBefore), std::end(loadsBefore));
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(Loads(), expected) << c.what;
        EXPECT_NEAR(CorrectionAt(c.at * MHz), c.correction, 1e-4) << c.what;
        // The load must give control of the receiver back after every case.
        EXPECT_TRUE(bReceiverIsFree()) << c.what;
    }
    // No case, not even the empty one, puts up a message.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SignalPathLoadTest, ReportsWhatKeepsTheCorrectionsFromTheReceiver)
{
    // No receiver on the path.
    CSignalPath noReceiver;
    noReceiver.SetName("Cable Path");
    noReceiver.CFolder::AddSubNode(
        NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 1.0f)));
    // With no receiver link, the load stops with only the 11017 message, checked by its opening
    // text.
    noReceiver.SendAmpCorrection(&m_root, NOFREQ, NOFREQ);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].first, 11017u);
    EXPECT_EQ(Shown()[0].second.rfind("No receiver defined in the path Cable Path.\n  Please add a "
                                      "receiver and retry.\n",
                                      0),
              0u)
        << Shown()[0].second;

    // The receiver is held by another party: nothing is sent.
    auto path = Path({NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 1.0f))});
    CObject other;
    CHeadlessLoop holder;
    // Another object takes control of the receiver on the headless loop. Getting &other back shows
    // it holds it.
    ASSERT_EQ(holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&other, true, 0); }),
              &other);
    Loads();
    path->SendAmpCorrection(&m_root, NOFREQ, NOFREQ);
    // Nothing reaches the driver, not even the points query.
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(Shown().back(), (std::pair<unsigned int, std::string>{
                                  11008, "Receiver is not available or is currently in use."}));
    // Control is given back so the third part can reach the receiver.
    holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&other, false, 0); });

    // A failing receiver call has reported itself; control is given back.
    m_pControl->SetFailure("ClearAmpCorrection", RCV_E_FAIL);
    // Only ClearAmpCorrection fails. The load stops there, sends no table and still frees the
    // receiver.
    path->SendAmpCorrection(&m_root, NOFREQ, NOFREQ);
    EXPECT_EQ(Shown().back().first, 4816u);
    EXPECT_EQ(Loads(),
              (std::vector<std::string>{"GetAvailAmpCorrectionPoints", "ClearAmpCorrection"}));
    EXPECT_TRUE(bReceiverIsFree());
}

TEST_F(SignalPathLoadTest, FewerThanTwoPointsToResampleSendNothingAndSayWhy)
{
    // The next driver object reads a receiver that accepts one point.
    LetGoOfTheDriver();
    // Releasing the receiver as well lets the next use create a driver object, which reads the ini
    // written next.
    m_pReceiver->Release();
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\nCorrection Points=1\n");
    auto path = Path({NewDevice("Cable", CDevice::TYPE_CABLE, Flat(10 * MHz, 100 * MHz, 1.0f))});
    // Resampling needs at least two points. With one, nothing is sent and the 4816 message names
    // the count, while the receiver is still left free.
    path->SendAmpCorrection(&m_root, NOFREQ, NOFREQ);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0],
              (std::pair<unsigned int, std::string>{
                  4816, "Device communication failure: Rx offers too few correction points (1) "
                        "to resample the corrections"}));
    EXPECT_TRUE(bReceiverIsFree());
}
