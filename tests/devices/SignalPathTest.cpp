// Signal paths: device walks, the covered range, the corrections at a
// frequency and over a trace, the receiver, the overlap check, what may be
// added, and equality.

#include "LibraryFixture.h"
#include "support/Trace.h"
#include "testsupport/Frequencies.h"
#include "units/NoValueMarks.h"

namespace
{

// Device names in walk order, so walks can be compared as plain strings.
std::vector<std::string> Names(const std::vector<CDevice*>& devices)
{
    std::vector<std::string> names;
    for (const CDevice* device : devices)
        names.push_back(device->sGetName().str());
    return names;
}
} // namespace

// The makers give fixed flat corrections: cable 1, transducer 5, antenna 10. Sums in the tests
// therefore show which devices counted.
class SignalPathTest : public LibraryFixture
{
protected:
    // A path of its own (not in the library) holding the nodes in order.
    static std::unique_ptr<CSignalPath> Path(const std::vector<CTreeNode*>& nodes)
    {
        auto path = std::make_unique<CSignalPath>();
        path->SetName("Path");
        for (CTreeNode* node : nodes)
            path->CFolder::AddSubNode(node);
        return path;
    }
    static CTreeNode* Cable(double low, double high)
    {
        return NewDevice("Cable", CDevice::TYPE_CABLE, Flat(low * MHz, high * MHz, 1.0f));
    }
    static CTreeNode* Antenna(double low, double high)
    {
        return NewDevice("Antenna", CDevice::TYPE_ANTENNA, Flat(low * MHz, high * MHz, 10.0f));
    }
    static CTreeNode* Transducer(double low, double high)
    {
        return NewDevice("Transducer", CDevice::TYPE_TRANSDUCER, Flat(low * MHz, high * MHz, 5.0f));
    }
};

// Without a transducer the range is where the device ranges overlap. A transducer's range wins
// wherever it sits on the path. Disjoint ranges collapse to one frequency that depends on order:
// 10–20 then 30–40 gives 20, and 30–40 then 10–20 gives 30.
TEST_F(SignalPathTest, CoveredRangeIsTheOverlapOrTheTransducersRange)
{
    struct Case
    {
        const char* what;
        std::vector<CTreeNode*> nodes;
        double low, high; // MHz
    };
    const Case cases[] = {
        {"cable and antenna", {Cable(10, 100), Antenna(30, 300)}, 30, 100},
        {"transducer first", {Transducer(1, 50), Cable(10, 100), Antenna(30, 300)}, 1, 50},
        {"transducer between", {Cable(10, 100), Transducer(1, 50), Antenna(30, 300)}, 1, 50},
        {"transducer last", {Cable(10, 100), Antenna(30, 300), Transducer(1, 50)}, 1, 50},
        {"disjoint, lower first", {Cable(10, 20), Antenna(30, 40)}, 20, 20},
        {"disjoint, higher first", {Cable(30, 40), Antenna(10, 20)}, 30, 30},
        {"an empty table is skipped",
         {Cable(10, 100), NewDevice("Empty", CDevice::TYPE_CABLE, {})},
         10,
         100},
    };
    for (const Case& c : cases)
    {
        auto path = Path(c.nodes);
        // Both ends start at 0, so a NOFREQ result shows the call wrote them.
        double low = 0, high = 0;
        path->GetCoveredFreqRange(low, high, &m_root);
        EXPECT_EQ(low, c.low * MHz) << c.what;
        EXPECT_EQ(high, c.high * MHz) << c.what;
    }
    auto empty = Path({});
    double low = 0, high = 0;
    empty->GetCoveredFreqRange(low, high, &m_root);
    EXPECT_EQ(low, NOFREQ);
    EXPECT_EQ(high, NOFREQ);
}

// GetDevices lists every device. GetEnabledDevices drops the LISN, whose link is disabled, but
// keeps the antenna, which is itself disabled: a device held directly counts regardless of its own
// state.
TEST_F(SignalPathTest, DisabledLinksCountForNothingDevicesHeldDirectlyAlways)
{
    CDevice* cable = AddDevice("Cables", "Cable 1", Flat(10 * MHz, 100 * MHz, 1.0f));
    CDevice* lisn = AddDevice("LISNs", "LISN 1", Flat(0.15 * MHz, 30 * MHz, 0.5f));
    CProxyNode* cableLink = Link(cable);
    CProxyNode* lisnLink = Link(lisn);
    CTreeNode* antenna = Antenna(30, 300);
    auto path = Path({cableLink, antenna, lisnLink});
    lisnLink->Enable(false);
    antenna->Enable(false);

    std::vector<CDevice*> devices;
    path->GetDevices(devices, &m_root);
    EXPECT_EQ(Names(devices), (std::vector<std::string>{"Cable 1", "Antenna", "LISN 1"}));
    path->GetEnabledDevices(devices, &m_root);
    EXPECT_EQ(Names(devices), (std::vector<std::string>{"Cable 1", "Antenna"}));
    // Without the library the walk ends at the first link.
    path->GetDevices(devices, nullptr);
    // The call empties the vector rather than leaving the previous two names in it.
    EXPECT_TRUE(devices.empty());

    float devicesPart = 0, transducerPart = 0;
    // The LISN's link is disabled, the antenna starts at 30 MHz.
    EXPECT_EQ(path->fGetCorrectionAtFreq(20 * MHz, AMP_DB, devicesPart, transducerPart, &m_root),
              1.0f);
    EXPECT_EQ(transducerPart, NOVAL);
    // At 50 MHz the cable's 1 and the antenna's 10 give 11, all of it in the devices part.
    EXPECT_EQ(path->fGetCorrectionAtFreq(50 * MHz, AMP_DB, devicesPart, transducerPart, &m_root),
              11.0f);
    EXPECT_EQ(devicesPart, 11.0f);
    EXPECT_EQ(transducerPart, NOVAL);
}

// The LISN's correction joins the transducer's in the transducer part, and the cable's goes to the
// devices part. A part nothing covers is NOVAL. The total is the sum of the parts, e.g. at 25 MHz
// 1 + (0.5 + 5) = 6.5.
TEST_F(SignalPathTest, CorrectionsSplitIntoTheDevicesAndTheTransducerPart)
{
    auto path =
        Path({Cable(10, 100), NewDevice("LISN", CDevice::TYPE_LISN, Flat(1 * MHz, 30 * MHz, 0.5f)),
              Transducer(20, 200)});
    struct Case
    {
        double freq; // MHz
        float total, devices, transducer;
    };
    const Case cases[] = {
        {5, 0.5f, NOVAL, 0.5f},     // only the LISN
        {15, 1.5f, 1.0f, 0.5f},     // cable and LISN
        {25, 6.5f, 1.0f, 5.5f},     // all three
        {150, 5.0f, NOVAL, 5.0f},   // only the transducer
        {500, NOVAL, NOVAL, NOVAL}, // none
    };
    for (const Case& c : cases)
    {
        float devicesPart = 0, transducerPart = 0;
        EXPECT_EQ(
            path->fGetCorrectionAtFreq(c.freq * MHz, AMP_DB, devicesPart, transducerPart, &m_root),
            c.total)
            << c.freq;
        EXPECT_EQ(devicesPart, c.devices) << c.freq;
        EXPECT_EQ(transducerPart, c.transducer) << c.freq;
    }

    // The traces give the same at every bucket.
    CTrace total(11, 0, 250 * MHz, INTERPOLATION_LINEAR);
    // The part traces are copies of total, so all three share its points and scale.
    CTrace devicesPart(total), transducerPart(total);
    path->GetCorrectionTraces(total, devicesPart, transducerPart, &m_root);
    for (unsigned int i = 0; i < total.nGetPoints(); ++i)
    {
        float d = 0, t = 0;
        const double f = total.dGetFreqAtBkt(i);
        EXPECT_EQ(total[i], path->fGetCorrectionAtFreq(f, AMP_DB, d, t, &m_root)) << f;
        EXPECT_EQ(devicesPart[i], d) << f;
        EXPECT_EQ(transducerPart[i], t) << f;
    }
}

// The receiver is found only through a link resolved in the library. With no library or no link,
// the call returns null and sets RCV_FAIL_CODE_NO_RECEIVER.
TEST_F(SignalPathTest, ReceiverIsTheFirstReceiverLinkResolvedInTheLibrary)
{
    CEMIReceiver* receiver = AddReceiver("Rx");
    auto path = Path({Cable(10, 100), Link(receiver)});
    RCV_FAIL_CODE code = RCV_FAIL_CODE_FOUND;
    EXPECT_EQ(path->pGetReceiver(&m_root, code), receiver);
    EXPECT_EQ(code, RCV_FAIL_CODE_FOUND);
    // Finding the receiver connects nothing (another thread may command it).
    EXPECT_FALSE(receiver->IsConnected());

    EXPECT_EQ(path->pGetReceiver(nullptr, code), nullptr);
    EXPECT_EQ(code, RCV_FAIL_CODE_NO_RECEIVER);
    auto withoutReceiver = Path({Cable(10, 100)});
    // Reset to the found code, so the check below proves the call writes the no-receiver code.
    code = RCV_FAIL_CODE_FOUND;
    EXPECT_EQ(withoutReceiver->pGetReceiver(&m_root, code), nullptr);
    EXPECT_EQ(code, RCV_FAIL_CODE_NO_RECEIVER);
    // None of these lookups puts up a message.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SignalPathTest, OverlapCheckWarnsOnlyForRangesThatDoNotMeet)
{
    struct Case
    {
        const char* what;
        std::vector<CTreeNode*> nodes;
        bool warned;
    };
    const Case cases[] = {
        {"overlapping", {Cable(10, 100), Antenna(30, 300)}, false},
        {"apart", {Cable(10, 20), Antenna(30, 40)}, true},
        {"apart, higher first", {Cable(30, 40), Antenna(10, 20)}, true},
        {"nested", {Cable(10, 100), Antenna(20, 30)}, false},
        {"one range", {Cable(10, 20)}, false},
    };
    for (const Case& c : cases)
    {
        // The size before each case lets the case see only its own message. A warning counts when
        // a message was added and the last one carries 4920.
        const size_t before = Shown().size();
        Path(c.nodes)->CheckCorrections(&m_root);
        const bool warned = Shown().size() > before && Shown().back().first == 4920;
        EXPECT_EQ(warned, c.warned) << c.what;
    }
}

TEST_F(SignalPathTest, OneReceiverOneTransducerAndUniqueNames)
{
    // The path already holds a receiver device, a transducer, and a cable named "Cable".
    auto path =
        Path({NewDevice("Rx", CDevice::TYPE_RECEIVER, {}), Transducer(1, 50), Cable(10, 100)});
    CTreeNode plainNode;
    plainNode.SetName("Plain");
    struct Case
    {
        const char* what;
        CTreeNode* node;
        bool accepted;
    };
    // The candidates are only asked about and never added, so they are freed here.
    std::unique_ptr<CTreeNode> secondReceiver(NewDevice("Rx 2", CDevice::TYPE_RECEIVER, {}));
    std::unique_ptr<CTreeNode> secondTransducer(NewDevice("T 2", CDevice::TYPE_TRANSDUCER, {}));
    std::unique_ptr<CTreeNode> secondCable(NewDevice("Cable 2", CDevice::TYPE_CABLE, {}));
    std::unique_ptr<CTreeNode> sameName(NewDevice("Cable", CDevice::TYPE_CABLE, {}));
    std::unique_ptr<CTreeNode> receiverLink(Link(AddReceiver("Rx B")));
    std::unique_ptr<CTreeNode> cableLink(Link(AddDevice("Cables", "Cable C")));
    // A second receiver (as a device or as a link), a second transducer, a repeated name, or a
    // node that is no device is refused. Further cables, held or linked, are accepted.
    const Case cases[] = {
        {"second receiver", secondReceiver.get(), false},
        {"second transducer", secondTransducer.get(), false},
        {"receiver link", receiverLink.get(), false},
        {"second cable", secondCable.get(), true},
        {"cable link", cableLink.get(), true},
        {"a name already on the path", sameName.get(), false},
        {"no device", &plainNode, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path->bCanAddSubNode(c.node), c.accepted) << c.what;
}

TEST_F(SignalPathTest, EqualPathsHoldMatchingSubNodesInAnyOrder)
{
    CDevice* cable = AddDevice("Cables", "Cable 1");
    CDevice* lisn = AddDevice("LISNs", "LISN 1");
    auto path = Path({Link(cable), Link(lisn), Antenna(30, 300)});
    // The antennas here span 1–2 MHz against 30–300 MHz, yet the paths compare equal. Order and
    // the devices' tables do not enter the comparison.
    auto reordered = Path({Antenna(1, 2), Link(lisn), Link(cable)});
    auto missing = Path({Link(cable), Antenna(30, 300)});
    auto extra = Path({Link(cable), Link(lisn), Antenna(30, 300), Cable(1, 2)});
    EXPECT_TRUE(*path == *reordered);
    EXPECT_TRUE(path->bIsEqual(*reordered));
    EXPECT_TRUE(*path != *missing);
    EXPECT_TRUE(*path != *extra);
    // Renaming alone makes the paths unequal.
    reordered->SetName("Other");
    EXPECT_FALSE(*path == *reordered);
    // A library folder never equals a path.
    EXPECT_FALSE(path->bIsEqual(*Node("Equipment^Cables")));

    // The clone is a CSignalPath equal to its source, and it shows an enabled state.
    std::unique_ptr<CTreeNode> clone(path->pClone());
    ASSERT_TRUE(dynamic_cast<CSignalPath*>(clone.get()));
    EXPECT_TRUE(path->bIsEqual(*clone));
    EXPECT_TRUE(clone->bShowEnabledState());
}
