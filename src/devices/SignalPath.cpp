/*
 * Holds a path's devices, either directly or as proxy links that are resolved through the
 * measurement resources, and works out what the enabled ones add up to: a common frequency range
 * and corrections split into a transducer part and a devices part. The walk in WalkDevices feeds
 * every calculation. SendAmpCorrection finds the path's receiver and takes a request hold on it.
 * Only while that hold is held does LoadAmpCorrection load the corrections into the receiver's two
 * sets, either exactly at the tables' own frequencies or resampled to the receiver's point count.
 * The path also refuses unsuitable sub-nodes, warns of correction ranges that do not overlap, and
 * compares paths by their sub-nodes.
 */
#include "devices/SignalPath.h"

#include "devices/Device.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/ReceiverRequestHold.h"
#include "support/Trace.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

IMPLEMENT_DYNCREATE(CSignalPath, CTestResourceFolder)

namespace
{
constexpr unsigned int IDS_RANGES_DO_NOT_OVERLAP = 4920;
constexpr unsigned int IDS_RECEIVER_IN_USE = 11008;
constexpr unsigned int IDS_NO_RECEIVER_IN_PATH = 11017; // "No receiver defined in the path %1. ..."

// The unit code sent with the transducer set, and with exact loading.
constexpr AMPUNITS UNIT_CODE_NONE = static_cast<AMPUNITS>(0);

// Transducers and LISNs make up the transducer part of a correction.
bool bInTransducerPart(const CDevice& device)
{
    return device.nGetType() == CDevice::TYPE_TRANSDUCER || device.nGetType() == CDevice::TYPE_LISN;
}

// Adds a value to a sum that may have none yet.
void AddTo(float& sum, float value)
{
    // NOVAL in the sum means nothing has been added yet. For example, a sum of NOVAL plus 2.5
    // gives 2.5, and then plus 1.0 gives 3.5. Callers check the value against NOVAL before they
    // add it.
    sum = sum == NOVAL ? value : sum + value;
}

// One correction set of SendAmpCorrection: the transducers (set 1) or the
// other devices (set 2).
struct CorrectionSet
{
    // Sorted and without duplicates, so a frequency shared by several tables gives one point.
    std::set<double> freqs;
    // Not owned: they point into the devices' own tables.
    std::vector<const CAmpCorrection*> tables;
    // Taken from the set's first table; a second table with another scale forces the resampled
    // load.
    INTERPOLATION scale = INTERPOLATION_NOT_SET;
};

// A frequency range of CheckCorrections, before another when it starts and
// stops below it.
struct Range
{
    double low;
    double high;
    // Ordered only when both ends are lower. {1,5} comes before {2,6}, but nested ranges such as
    // {1,6} and {2,5}, or ranges with the same low end, come before neither one.
    bool operator<(const Range& other) const { return low < other.low && high < other.high; }
};
} // namespace

CSignalPath::CSignalPath(bool basePart) : CTestResourceFolder(true)
{
    // A base part calls neither InitPersistence nor CreateProps here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignalPath::CSignalPath(const CSignalPath& other, bool basePart) : CTestResourceFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignalPath::~CSignalPath() = default;

void CSignalPath::CreateProps(bool force)
{
    // Without force, properties that already exist are kept.
    if (!force && iGetNumProps() != 0)
        return;
    CTestResourceFolder::CreateProps(true);
}

CTreeNode* CSignalPath::pClone() const
{
    try
    {
        return new CSignalPath(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

// Devices

void CSignalPath::WalkDevices(std::vector<CDevice*>& devices, CMeasurementResources* resources,
                              bool enabledOnly)
{
    // On a failed walk the list holds only what was found before the failure.
    devices.clear();
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
    {
        CTreeNode* node = sub;
        if (auto* link = dynamic_cast<CProxyNode*>(sub))
        {
            if (enabledOnly && !link->bIsEnabled())
                continue;
            // Without resources a link cannot be resolved, so the walk stops at the first link it
            // reaches. Direct devices are never filtered as disabled.
            if (!resources)
                return;
            node = link->pGetResourceNode(resources);
        }
        if (!node)
            continue;
        // Each node is restored before its type is tested.
        node->Restore(nullptr, false, false);
        if (auto* device = dynamic_cast<CDevice*>(node))
            devices.push_back(device);
    }
}

void CSignalPath::GetDevices(std::vector<CDevice*>& devices, CMeasurementResources* resources)
{
    WalkDevices(devices, resources, false);
}

void CSignalPath::GetEnabledDevices(std::vector<CDevice*>& devices,
                                    CMeasurementResources* resources)
{
    WalkDevices(devices, resources, true);
}

CProxyNode* CSignalPath::pGetLinkWithoutDevice(CMeasurementResources* resources)
{
    NODEPOS pos;
    // Returns the first enabled link whose resource node is missing or is not a device.
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
        if (auto* link = dynamic_cast<CProxyNode*>(sub);
            link && link->bIsEnabled() && !bFindsDevice(*link, resources))
            return link;
    return nullptr;
}

bool CSignalPath::bFindsDevice(CProxyNode& link, CMeasurementResources* resources)
{
    return dynamic_cast<CDevice*>(link.pGetResourceNode(resources)) != nullptr;
}

// Range and corrections

void CSignalPath::GetCoveredFreqRange(double& low, double& high, CMeasurementResources* resources)
{
    // Narrows to the overlap of the devices' ranges. With [1,10] and then [5,20] this gives
    // [5,10]. With [1,10] and then [20,30], low is capped at high and the range becomes [10,10].
    // The first transducer met returns its own range at once and ignores all the others.
    low = high = NOFREQ;
    std::vector<CDevice*> devices;
    GetEnabledDevices(devices, resources);
    for (CDevice* device : devices)
    {
        // The range of the device's own table (a receiver's instrument range
        // is not a correction).
        double a = NOFREQ, b = NOFREQ;
        // The qualified call skips any override, so only the device's own correction table is
        // read.
        device->CDevice::GetCoveredFreqRange(a, b);
        if (a == NOFREQ || b == NOFREQ)
            continue;
        // A table stored high to low still gives an ordered range.
        if (a > b)
            std::swap(a, b);
        if (device->nGetType() == CDevice::TYPE_TRANSDUCER)
        {
            low = a;
            high = b;
            return;
        }
        if (low == NOFREQ || a > low)
            low = (high != NOFREQ && a > high) ? high : a;
        if (high == NOFREQ || b < high)
            high = (low != NOFREQ && b < low) ? low : b;
    }
}

float CSignalPath::fGetCorrectionAtFreq(double freq, AMPUNITS units, float& devicesPart,
                                        float& transducerPart, CMeasurementResources* resources)
{
    // Both parts stay NOVAL when no enabled device has a value at freq.
    devicesPart = transducerPart = NOVAL;
    std::vector<CDevice*> devices;
    GetEnabledDevices(devices, resources);
    for (CDevice* device : devices)
    {
        const float c = device->fGetCorrectionAtFreq(freq, units);
        if (c != NOVAL)
            AddTo(bInTransducerPart(*device) ? transducerPart : devicesPart, c);
    }
    // For example, devices giving 1.5 and 0.5 and a transducer giving 12 give a devices part of 2,
    // a transducer part of 12 and a total of 14. The total is NOVAL only when both parts are
    // NOVAL.
    float total = devicesPart;
    if (transducerPart != NOVAL)
        AddTo(total, transducerPart);
    return total;
}

void CSignalPath::GetCorrectionTraces(CTrace& total, CTrace& devicesPart, CTrace& transducerPart,
                                      CMeasurementResources* resources)
{
    // Cleared first, so calling again does not add to earlier sums.
    total.ClearAmplitudes();
    devicesPart.ClearAmplitudes();
    transducerPart.ClearAmplitudes();
    // The work trace copies total's grid, so each device's trace lines up with the parts it is
    // added to.
    CTrace work(total);
    std::vector<CDevice*> devices;
    GetEnabledDevices(devices, resources);
    for (CDevice* device : devices)
    {
        device->GetCorrectionTrace(work);
        (bInTransducerPart(*device) ? transducerPart : devicesPart) += work;
    }
    total = devicesPart;
    total += transducerPart;
}

// The receiver

CEMIReceiver* CSignalPath::pGetReceiver(CMeasurementResources* resources, RCV_FAIL_CODE& code)
{
    // Stays NO_RECEIVER unless a receiver-type node resolves to a CEMIReceiver; without resources
    // the search ends at the first receiver-type link.
    code = RCV_FAIL_CODE_NO_RECEIVER;
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
    {
        // Only the sub-node's own type is tested, so a link of receiver type counts as well.
        if (sub->nGetType() != CDevice::TYPE_RECEIVER)
            continue;
        CTreeNode* node = sub;
        if (auto* link = dynamic_cast<CProxyNode*>(sub))
        {
            if (!resources)
                return nullptr;
            node = link->pGetResourceNode(resources);
        }
        if (auto* receiver = dynamic_cast<CEMIReceiver*>(node))
        {
            // Sent over the connection of this thread's hold, else with
            // the next hold's call: finding the receiver connects nothing.
            receiver->SetEventLogging(bIsLoggerEnabled());
            code = RCV_FAIL_CODE_FOUND;
            return receiver;
        }
    }
    return nullptr;
}

void CSignalPath::SendAmpCorrection(CMeasurementResources* resources, double start, double stop)
{
    // Shows the wait cursor for the whole load, including the hold's wait.
    CWaitCursor wait;
    try
    {
        RCV_FAIL_CODE code = RCV_FAIL_CODE_NO_RECEIVER;
        CEMIReceiver* receiver = pGetReceiver(resources, code);
        if (!receiver)
        {
            ErrorMessage(IDS_NO_RECEIVER_IN_PATH, nullptr, 0, sGetName());
            return;
        }
        // Control is given back on every way out.
        const CReceiverRequestHold hold(*receiver, this);
        // The hold is taken before any call to the receiver; when another holder keeps it, nothing
        // is loaded.
        if (!hold.bHeld())
        {
            WarningMessage(IDS_RECEIVER_IN_USE);
            return;
        }
        LoadAmpCorrection(*receiver, resources, start, stop);
    }
    catch (int) // a failing receiver call, reported by the receiver
    {
    }
    catch (const std::exception&) // an unconnectable receiver (reported), or out of memory
    {
    }
}

void CSignalPath::LoadAmpCorrection(CEMIReceiver& receiver, CMeasurementResources* resources,
                                    double start, double stop)
{
    int n = 0;
    // n is the most points the receiver takes in one set, and it limits the exact load below.
    receiver.GetAvailAmpCorrectionPoints(n);
    receiver.ClearAmpCorrection();
    // Missing ends are taken from the path's covered range; they stay NOFREQ when no enabled
    // device has a table.
    if (start == NOFREQ || stop == NOFREQ)
    {
        double low = NOFREQ, high = NOFREQ;
        GetCoveredFreqRange(low, high, resources);
        if (start == NOFREQ)
            start = low;
        if (stop == NOFREQ)
            stop = high;
    }

    // Set 1: the transducers; set 2: every other device, LISNs included.
    CorrectionSet sets[2];
    // Compared as long long so that a count never wraps against n. An n of zero or less makes any
    // non-empty set too many.
    const auto tooMany = [n](size_t count) { return static_cast<long long>(count) > n; };
    bool resample = false;
    std::vector<CDevice*> devices;
    GetEnabledDevices(devices, resources);
    for (CDevice* device : devices)
    {
        const CAmpCorrection* table = device->pGetAmpCorrection();
        if (!table || table->Count() == 0)
            continue;
        // Only transducers go to set 1 here. LISNs count with the other devices in this exact
        // sorting.
        CorrectionSet& set = sets[device->nGetType() == CDevice::TYPE_TRANSDUCER ? 0 : 1];
        set.tables.push_back(table);
        if (set.scale == INTERPOLATION_NOT_SET)
            set.scale = table->eGetFreqScale();
        else if (set.scale != table->eGetFreqScale() && start != stop)
        {
            resample = true;
            break;
        }
        // Each set always spans start to stop. For example, start 150e3, stop 30e6 and table
        // points 9e3, 1e6 and 50e6 give {150e3, 1e6, 30e6}.
        set.freqs.insert(start);
        set.freqs.insert(stop);
        for (const CFreqAmp& point : table->GetFactors())
            if (point.dGetFreq() >= start && point.dGetFreq() <= stop)
                set.freqs.insert(point.dGetFreq());
        if (tooMany(set.freqs.size()))
        {
            resample = true;
            break;
        }
    }
    if (!resample)
    {
        std::set<double> all = sets[0].freqs;
        all.insert(sets[1].freqs.begin(), sets[1].freqs.end());
        // The union of both sets must fit in n as well: with n 100 and two sets of 60 distinct
        // frequencies each, a union of 110 forces resampling.
        resample = tooMany(all.size());
    }

    // Index 0 is loaded as the receiver's transducer set and index 1 as its devices set.
    const __MIDL_IEMIReceiver_0002 setIds[2] = {RCV_CORRECTION_TRANSDUCER, RCV_CORRECTION_DEVICES};
    if (!resample)
    {
        // Exact: one point a frequency of the set, the set's corrections summed.
        for (int i = 0; i < 2; ++i)
        {
            const CorrectionSet& set = sets[i];
            if (set.freqs.empty())
                continue;
            // Each point starts without a value; a frequency that no table of the set covers is
            // sent as NOVAL.
            std::vector<FREQAMP> points;
            for (double f : set.freqs)
                points.push_back(FREQAMP{f, NOVAL});
            for (const CAmpCorrection* table : set.tables)
                for (FREQAMP& point : points)
                    if (float c = table->fGetCorrectionAtFreq(point.dFreq, AMP_DB); c != NOVAL)
                        AddTo(point.fAmp, c);
            receiver.SendAmpCorrection(points.data(), static_cast<unsigned int>(points.size()),
                                       set.scale, UNIT_CODE_NONE, setIds[i]);
        }
        return;
    }

    // Resampled: the path's correction traces at n points from start to
    // stop; a trace needs two points at least.
    if (n < 2)
    {
        const CString why =
            receiver.sGetName() + CString::Formatted(" offers too few correction points (%d) to "
                                                     "resample the corrections",
                                                     n);
        WarningMessage(CDevice::IDS_COMMUNICATION_FAILURE, nullptr, why);
        return;
    }
    // The scale is set 1's, else set 2's, else linear.
    const INTERPOLATION scale = sets[0].scale != INTERPOLATION_NOT_SET   ? sets[0].scale
                                : sets[1].scale != INTERPOLATION_NOT_SET ? sets[1].scale
                                                                         : INTERPOLATION_LINEAR;
    const auto points = static_cast<unsigned int>(n);
    // The two part traces copy this grid, so all three share the same n frequencies.
    CTrace total(points, start, stop, scale);
    CTrace devicesPart(total);
    CTrace transducerPart(total);
    GetCorrectionTraces(total, devicesPart, transducerPart, resources);
    std::vector<FREQAMP> records(points);
    bool transducerPartHasValues = false;
    for (unsigned int i = 0; i < points; ++i)
    {
        // The frequencies come from the transducer trace and are kept for set 2, whose amplitudes
        // replace these below.
        records[i] = FREQAMP{transducerPart.dGetFreqAtBkt(i), transducerPart[i]};
        transducerPartHasValues = transducerPartHasValues || transducerPart[i] != NOVAL;
    }
    // The transducer part holds the LISNs too: a path with a LISN and no
    // transducer would otherwise never load the LISN's corrections.
    if (!sets[0].freqs.empty() || transducerPartHasValues)
        receiver.SendAmpCorrection(records.data(), points, scale, UNIT_CODE_NONE, setIds[0]);
    for (unsigned int i = 0; i < points; ++i)
        records[i].fAmp = devicesPart[i];
    // Set 2 is sent only when some other device's table was collected into it before any break.
    if (!sets[1].freqs.empty())
        receiver.SendAmpCorrection(records.data(), points, scale, AMP_DB, setIds[1]);
}

// Only the lowest and the highest of the listed ranges are compared. For example, [9e3,30e6] and
// [150e3,1e9] overlap, but [1,2] and [3,4] give the warning.
void CSignalPath::CheckCorrections(CMeasurementResources* resources)
{
    try
    {
        // Ranges in order; a range of which neither comes before another
        // listed one (equal or nested) is not added.
        std::vector<Range> ranges;
        std::vector<CDevice*> devices;
        GetEnabledDevices(devices, resources);
        for (CDevice* device : devices)
        {
            const CAmpCorrection* table = device->pGetAmpCorrection();
            if (!table)
                continue;
            Range range{NOFREQ, NOFREQ};
            table->GetCoveredFreqRange(range.low, range.high);
            if (range.low == NOFREQ || range.high == NOFREQ)
                continue;
            // A range that is equal to, or nested with, a listed one adds nothing to the check.
            if (std::any_of(ranges.begin(), ranges.end(),
                            [&](const Range& r) { return !(r < range) && !(range < r); }))
                continue;
            // upper_bound keeps the list sorted by the ordering above.
            ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), range), range);
        }
        if (ranges.size() < 2)
            return;
        const Range& first = ranges.front();
        const Range& last = ranges.back();
        if (first.high < last.low || last.high < first.low)
            WarningMessage(IDS_RANGES_DO_NOT_OVERLAP);
    }
    catch (const std::exception&) // a check that cannot be made warns of nothing
    {
    }
}

// Sub-nodes and equality

bool CSignalPath::bCanAddSubNode(CTreeNode* node)
{
    // Refused when a sub-node of that name is already found. Only devices and proxy links are
    // accepted.
    if (!node || pGetSubNode(node->sGetName(), 0, 0))
        return false;
    if (!dynamic_cast<CDevice*>(node) && !dynamic_cast<CProxyNode*>(node))
        return false;
    const unsigned int type = node->nGetType();
    // A path keeps at most one receiver and one transducer, counting links of those types too.
    // pGetReceiver depends on this, since it takes the first one.
    if (type != CDevice::TYPE_RECEIVER && type != CDevice::TYPE_TRANSDUCER)
        return true;
    NODEPOS pos;
    for (CTreeNode* sub = pGetFirstSubNode(pos); sub; sub = pGetNextSubNode(pos))
        if (sub->nGetType() == type)
            return false;
    return true;
}

bool CSignalPath::operator==(const CSignalPath& other) const
{
    // Paths are equal when their own identifiers match and their sub-nodes match one to one by
    // name, type and number.
    if (sGetName() != other.sGetName() || nGetType() != other.nGetType() ||
        nGetNumber() != other.nGetNumber())
        return false;
    // The walks read the sub-node lists (restoring them on first use); the
    // matched nodes are kept here rather than marked on the nodes, so that
    // two threads may compare paths at once.
    auto& self = const_cast<CSignalPath&>(*this);
    auto& that = const_cast<CSignalPath&>(other);
    std::set<const CTreeNode*> matched;
    NODEPOS pos;
    for (CTreeNode* sub = self.pGetFirstSubNode(pos); sub; sub = self.pGetNextSubNode(pos))
    {
        const CTreeNode* found =
            that.pGetSubNode(sub->sGetName(), sub->nGetType(), sub->nGetNumber());
        if (!found)
            return false;
        matched.insert(found);
    }
    // Checks that every sub-node of the other path was matched, which catches extra ones: A, B
    // against A, B, C fails on C.
    NODEPOS otherPos;
    for (CTreeNode* sub = that.pGetFirstSubNode(otherPos); sub;
         sub = that.pGetNextSubNode(otherPos))
        if (!matched.count(sub))
            return false;
    return true;
}

bool CSignalPath::bIsEqual(const CPersists& other) const
{
    // Any object that is not a path is unequal.
    const auto* path = dynamic_cast<const CSignalPath*>(&other);
    return path && *this == *path;
}
