/*
 * Converts between the asset and receiver records and the bus tuples declared in the header, field
 * by field in tuple order. The receiver state record travels as two lists plus the input string.
 * All double and float members go into one double list, and all int32 and uint32 members into one
 * int32 list. The member tables below fix each value's position on both sides. Class ids go as
 * text and come back through GuidOf. Each ToBus and its FromBus must read and write the same
 * indices, so they change together.
 */
#include "korbelhost/bus/KorbelHostBus.h"

#include <array>

namespace korbelhost_bus
{
namespace
{
using State = __MIDL_IEMIReceiver_0004;

// The state record's members in their bus lists, in record order.
constexpr std::array<double State::*, 4> STATE_DOUBLES = {
    &State::dStartFreq, &State::dStopFreq, &State::dSegmentSize, &State::dFreqUncertainty};
// The floats follow the four doubles in the double list, so they sit at indices 4 to 13.
constexpr std::array<float State::*, 10> STATE_FLOATS = {&State::fRefLevel,
                                                         &State::fAttenuation,
                                                         &State::fDBPerDiv,
                                                         &State::fRBW,
                                                         &State::fVBW,
                                                         &State::fSweepTime,
                                                         &State::fDwellTime,
                                                         &State::fDemodDwellTime,
                                                         &State::fAutoRangeSweepTime,
                                                         &State::fAutoRangeDwellTime};
// The ints take indices 0 to 15 of the int list, and the counts follow at 16 to 18.
constexpr std::array<std::int32_t State::*, 16> STATE_INTS = {
    &State::eAmpUnits,        &State::eDetector,   &State::bUseDwellTime, &State::eDemod,
    &State::bContinuousSweep, &State::eSweepStyle, &State::bAutoRange,    &State::bAutoRefLevel,
    &State::bAutoAttenuation, &State::bAutoRBW,    &State::bAutoVBW,      &State::bAutoSweepTime,
    &State::bAutoSegmentSize, &State::bFreqSearch, &State::bUsePreAmp,    &State::bAutoTracePoints};
constexpr std::array<std::uint32_t State::*, 3> STATE_COUNTS = {
    &State::nNumSweeps, &State::nNumVideoAvgs, &State::nNumTracePoints};

// 4 + 10 = 14 doubles and 16 + 3 = 19 ints: the only list lengths bFromBus accepts.
constexpr std::size_t N_DOUBLES = STATE_DOUBLES.size() + STATE_FLOATS.size();
constexpr std::size_t N_INTS = STATE_INTS.size() + STATE_COUNTS.size();

// Reads a class id from its text form, for the DriverID fields that come from the bus.
GUID GuidOf(const std::string& text)
{
    GUID guid;
    GUID::bFromString(CString(text), guid);
    return guid;
}
} // namespace

BusAsset ToBus(const Asset& a)
{
    // Tuple order: name, role, interface, address, model, serial, comment, driver id as text, file
    // name, library, option.
    return BusAsset(a.Name.str(), a.role, a.Interface.str(), a.Address.str(), a.ModelNumber.str(),
                    a.SerialNumber.str(), a.Comment.str(), a.DriverID.ToString().str(),
                    a.DriverFileName.str(), a.Library.str(), a.Option.str());
}

Asset FromBus(const BusAsset& b)
{
    Asset a;
    a.Name = std::get<0>(b);
    // The int32 is cast straight to the enum, so any value the client sends is kept as it is.
    a.role = static_cast<ZELMAAssetRole>(std::get<1>(b));
    a.Interface = std::get<2>(b);
    a.Address = std::get<3>(b);
    a.ModelNumber = std::get<4>(b);
    a.SerialNumber = std::get<5>(b);
    a.Comment = std::get<6>(b);
    a.DriverID = GuidOf(std::get<7>(b));
    a.DriverFileName = std::get<8>(b);
    a.Library = std::get<9>(b);
    a.Option = std::get<10>(b);
    return a;
}

BusInstalledAsset ToBus(const InstalledAsset& a)
{
    return BusInstalledAsset(a.Name.str(), a.DriverID.ToString().str(), a.DriverFileName.str(),
                             a.Library.str(), a.SubSystem, a.role, a.NoBasebandSource,
                             a.InternalBasebandSource, a.ExternalBasebandSource);
}

InstalledAsset FromBus(const BusInstalledAsset& b)
{
    InstalledAsset a;
    a.Name = std::get<0>(b);
    a.DriverID = GuidOf(std::get<1>(b));
    a.DriverFileName = std::get<2>(b);
    a.Library = std::get<3>(b);
    a.SubSystem = static_cast<ZELMASubSystem>(std::get<4>(b));
    a.role = static_cast<ZELMAAssetRole>(std::get<5>(b));
    a.NoBasebandSource = std::get<6>(b);
    a.InternalBasebandSource = std::get<7>(b);
    a.ExternalBasebandSource = std::get<8>(b);
    return a;
}

BusState ToBus(const State& state)
{
    std::vector<double> doubles;
    // Reserved once for all 14 values, so the pushes below never reallocate.
    doubles.reserve(N_DOUBLES);
    for (double State::*member : STATE_DOUBLES)
        doubles.push_back(state.*member);
    for (float State::*member : STATE_FLOATS)
        doubles.push_back(state.*member);
    std::vector<std::int32_t> ints;
    ints.reserve(N_INTS);
    for (std::int32_t State::*member : STATE_INTS)
        ints.push_back(state.*member);
    for (std::uint32_t State::*member : STATE_COUNTS)
        ints.push_back(static_cast<std::int32_t>(state.*member));
    return BusState(std::move(doubles), std::move(ints), state.sInput.str());
}

bool bFromBus(const BusState& bus, State& state)
{
    const std::vector<double>& doubles = std::get<0>(bus);
    const std::vector<std::int32_t>& ints = std::get<1>(bus);
    // Only the lengths are checked, and the refusal comes before any member is written. A state
    // with 13 doubles therefore leaves the record as it was.
    if (doubles.size() != N_DOUBLES || ints.size() != N_INTS)
        return false;
    std::size_t i = 0;
    for (double State::*member : STATE_DOUBLES)
        state.*member = doubles[i++];
    for (float State::*member : STATE_FLOATS)
        state.*member = static_cast<float>(doubles[i++]);
    // The int list is indexed from zero on its own, apart from the double list.
    i = 0;
    for (std::int32_t State::*member : STATE_INTS)
        state.*member = ints[i++];
    for (std::uint32_t State::*member : STATE_COUNTS)
        state.*member = static_cast<std::uint32_t>(ints[i++]);
    state.sInput = std::get<2>(bus);
    return true;
}

BusSignal ToBus(const __MIDL_IEMIReceiver_0001& s)
{
    // The float members are widened to double for the bus; FromBus narrows them again.
    return BusSignal(s.dFreq, s.fPeakAmp, s.fQPAmp, s.fAvgAmp, s.dFreqUncertainty, s.fRBW, s.fVBW);
}

__MIDL_IEMIReceiver_0001 FromBus(const BusSignal& b)
{
    // Aggregate initialisation fills members in declaration order. This matches ToBus only while
    // the struct declares its members in the order ToBus lists them.
    return __MIDL_IEMIReceiver_0001{std::get<0>(b),
                                    static_cast<float>(std::get<1>(b)),
                                    static_cast<float>(std::get<2>(b)),
                                    static_cast<float>(std::get<3>(b)),
                                    std::get<4>(b),
                                    static_cast<float>(std::get<5>(b)),
                                    static_cast<float>(std::get<6>(b))};
}

BusCapabilities ToBus(const __MIDL_IEMIReceiver_0003& c)
{
    // Tuple order: preamp flag, adjustable trace points, low and high frequency, trace points,
    // inputs text, max limit segments.
    return BusCapabilities(c.bHasPreamp, c.bTracePointsAdjustable, c.dLowFreq, c.dHighFreq,
                           c.nTracePoints, c.sInputs.str(), c.nMaxLimitSegments);
}

__MIDL_IEMIReceiver_0003 FromBus(const BusCapabilities& b)
{
    __MIDL_IEMIReceiver_0003 c;
    c.bHasPreamp = std::get<0>(b);
    c.bTracePointsAdjustable = std::get<1>(b);
    c.dLowFreq = std::get<2>(b);
    c.dHighFreq = std::get<3>(b);
    c.nTracePoints = std::get<4>(b);
    c.sInputs = std::get<5>(b);
    c.nMaxLimitSegments = std::get<6>(b);
    return c;
}
} // namespace korbelhost_bus
