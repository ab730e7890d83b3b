#pragma once
// CSignalPath: the chain of equipment between the equipment under test and
// the receiver: an ordered list of devices, each a device itself (CDevice)
// or a link to a library device (CProxyNode). It answers which devices it
// holds, which frequency range its enabled devices cover, how large their
// summed correction is at a frequency or over a trace (split into the
// transducer part, transducers and LISNs, and the part of the other
// devices), and which receiver takes the measurement; it loads its summed
// corrections into that receiver.
//
// No stored members of its own: the path is its name, type, number, flags
// and ordered sub-node list as CFolder stores them. Three sub-node types
// matter: 350 (the receiver, at most one), 379 (the transducer, at most one,
// whose range alone decides the covered range) and 354 (the LISN, summed with
// the transducer). A link's enabled state is the link's own; a device held
// directly always counts as enabled.
//
// Every operation that resolves links takes the library root, which may be
// null: a walk then ends at the first link it would have to resolve. The
// operations run on the caller's thread (the user-interface thread or a
// run's worker) without a lock of their own; SendAmpCorrection holds the
// receiver's control only while it runs and always gives it back.

#include "devices/TestResourceFolder.h"
#include "units/Units.h"

#include <vector>

class CDevice;
class CEMIReceiver;
class CProxyNode;
class CTrace;

// The out-code of CSignalPath::pGetReceiver.
enum RCV_FAIL_CODE : int
{
    RCV_FAIL_CODE_FOUND = 1,      // a receiver was found
    RCV_FAIL_CODE_NO_RECEIVER = 3 // none on the path, or a receiver link without library root
};

class CSignalPath : public CTestResourceFolder
{
    DECLARE_DYNCREATE(CSignalPath)

public:
    static constexpr WORD CLASS_ID = 16;

    explicit CSignalPath(bool basePart = false);
    // The path with a clone of every sub-node.
    CSignalPath(const CSignalPath& other, bool basePart = false);
    CSignalPath& operator=(const CSignalPath&) = delete;
    ~CSignalPath() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    // A path shows an enable mark in the trees.
    bool bShowEnabledState() const override { return true; }

    // The path's devices in chain order, links resolved (made present in
    // memory); the walk ends at the first link when resources is null.
    void GetDevices(std::vector<CDevice*>& devices, CMeasurementResources* resources);
    // The same for the enabled links and every device held directly.
    void GetEnabledDevices(std::vector<CDevice*>& devices, CMeasurementResources* resources);
    // The first enabled link of the path whose device is found nowhere: not
    // as the link's embedded copy, not in the link's own tree (the test's
    // equipment) and not in the library. The walks above pass over such a
    // link, so every correction of the path would lack that device; null
    // when every enabled link finds its device.
    CProxyNode* pGetLinkWithoutDevice(CMeasurementResources* resources);
    // Whether the link's device is found (as above), whatever the link's
    // enabled state.
    static bool bFindsDevice(CProxyNode& link, CMeasurementResources* resources);
    // The range (Hz) covered by the correction tables of the enabled devices:
    // their overlap, or a transducer's range alone; ranges that do not
    // overlap collapse to the frequency where they meet. NOFREQ bounds when
    // no enabled device has a correction.
    void GetCoveredFreqRange(double& low, double& high, CMeasurementResources* resources);
    // The summed correction of the enabled devices at freq (Hz): the devices
    // part and the transducer part (transducers and LISNs) apart, and their
    // sum; NOVAL for a part (or the sum) without any value.
    float fGetCorrectionAtFreq(double freq, AMPUNITS units, float& devicesPart,
                               float& transducerPart, CMeasurementResources* resources);
    // Fills the three traces, which share one frequency layout: the devices
    // part, the transducer part and their sum, bucket by bucket.
    void GetCorrectionTraces(CTrace& total, CTrace& devicesPart, CTrace& transducerPart,
                             CMeasurementResources* resources);
    // Loads the summed corrections between start and stop (Hz; NOFREQ: the
    // covered range's bound) into the path's receiver: at the table
    // frequencies when the receiver accepts that many points, else resampled
    // to as many points as it accepts. Reports a missing receiver (11017), a
    // receiver held by another (11008) and a receiver that offers fewer than
    // two points for resampling (4816); a failing receiver call has reported
    // itself. Never throws a failure.
    void SendAmpCorrection(CMeasurementResources* resources, double start, double stop);
    // The path's receiver (the first receiver-type sub-node that is, or links
    // to, a CEMIReceiver), with the command logger's state as the event
    // logging of its driver (CEMIReceiver::SetEventLogging: no connect);
    // code 1 then, else null and code 3. Any thread.
    CEMIReceiver* pGetReceiver(CMeasurementResources* resources, RCV_FAIL_CODE& code);
    // Warns (4920) when the correction ranges of the enabled devices do not
    // overlap.
    void CheckCorrections(CMeasurementResources* resources);

    // Only devices and links, under a name not yet on the path, and at most
    // one receiver and one transducer.
    bool bCanAddSubNode(CTreeNode* node) override;

    // Equal names, types and numbers, and sub-nodes that match one to one by
    // name (or by type and number when numbered), in any order; their
    // contents are not compared.
    virtual bool operator==(const CSignalPath& other) const;
    virtual bool operator!=(const CSignalPath& other) const { return !(*this == other); }
    using CTestResourceFolder::operator==;
    using CTestResourceFolder::operator!=;
    // False when other is no signal path.
    bool bIsEqual(const CPersists& other) const override;

protected:
    void CreateProps(bool force) override;

private:
    void WalkDevices(std::vector<CDevice*>& devices, CMeasurementResources* resources,
                     bool enabledOnly);
    // The loading of SendAmpCorrection, the receiver claimed.
    void LoadAmpCorrection(CEMIReceiver& receiver, CMeasurementResources* resources, double start,
                           double stop);
};
