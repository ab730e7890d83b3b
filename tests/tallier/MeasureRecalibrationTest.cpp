// "Only if larger" after the antenna of the path was recalibrated, at the
// 48 MHz emitter (peak, quasi-peak and average 1 dB apart) of a path with a
// pre-amplifier, a cable and the antenna: the receiver reading what it read before re-stores
// nothing, however the stored floats round; a reading above the old one
// stores the new corrections, and every level of the row is then its
// reading plus those corrections, the kept detector corrected again.

#include "devices/Device.h"
#include "ordovan/Signal.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "tallier/MeasureRunFixture.h"
#include "testsupport/Frequencies.h"

#include <array>

namespace
{
constexpr const char* RECALIBRATION_INI = "[Simulator]\nTime Scale=0\n"
                                          "[Emitter 1]\nFrequency=48000000\nPeak=-66.6502\n"
                                          "Quasi-peak=-67.6502\nAverage=-68.6502\n";
// The pre-amplifier's gain and the cable's loss as corrections, and the
// antenna factor at 48 MHz before and after the recalibration (each flat
// over the band, so the value at 48 MHz is the table's).
constexpr float PREAMP_DB = -34.9950f;
constexpr float CABLE_DB = 1.3217f;
constexpr float ANT_BEFORE_DB = 14.8770f;
constexpr float ANT_AFTER_DB = 15.4866f;

using Levels = std::array<float, 3>; // peak, quasi-peak, average

Levels LevelsOf(const CSignal& signal)
{
    return {signal.fGetPeakAmp(), signal.fGetQPAmp(), signal.fGetAvgAmp()};
}

class MeasureRecalibration : public MeasureRun
{
protected:
    MeasureRecalibration() : MeasureRun(RECALIBRATION_INI) {}

    // A device of the test's path with a flat correction of db.
    CDevice* AddDevice(const char* name, unsigned int type, float db)
    {
        auto* device = new CDevice;
        device->SetName(name);
        device->SetType(type);
        Calibrate(*device, db);
        m_pSession->pGetPath("Path 1")->CFolder::AddSubNode(device);
        return device;
    }
    static void Calibrate(CDevice& device, float db)
    {
        device.pGetAmpCorrection()->DeleteAll();
        device.pGetAmpCorrection()->Insert(CFreqAmp(1e6, db, false));
        device.pGetAmpCorrection()->Insert(CFreqAmp(1e9, db, false));
    }

    // One run of the sequence's measurement step over the signal.
    void Measure(CSignal* signal, CMeasureProcess::UPDATE_CRITERIA update)
    {
        m_pMeasure->SetUpdate(update);
        m_pMeasure->SetSignals({signal});
        bool failed = true;
        ASSERT_TRUE(bRun(&failed));
        ASSERT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    }

    // The receiver's readings: measured on the path without corrections,
    // where the row stores them as they are.
    Levels Readings(CSignal* signal)
    {
        Measure(signal, CMeasureProcess::UPDATE_ALWAYS);
        return LevelsOf(*signal);
    }
};
} // namespace

// The same readings after the recalibration: nothing is re-stored, and the
// row keeps the levels and corrections of the measurement before, its
// peak-to-average gap the receiver's.
TEST_F(MeasureRecalibration, TheSameReadingIsNotLarger)
{
    CSignal* signal = AddSignal(48 * MHz, -100.0f);
    const Levels readings = Readings(signal);
    ASSERT_NEAR(readings[0] - readings[2], 2.0f, 0.05f);
    AddDevice("Preamp", CDevice::TYPE_PREAMP, PREAMP_DB);
    AddDevice("Cable", CDevice::TYPE_CABLE, CABLE_DB);
    CDevice* antenna = AddDevice("Ant1", CDevice::TYPE_TRANSDUCER, ANT_BEFORE_DB);
    Measure(signal, CMeasureProcess::UPDATE_ALWAYS);
    const float before = PREAMP_DB + CABLE_DB + ANT_BEFORE_DB;
    const Levels stored = LevelsOf(*signal);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored[i], readings[i] + before) << i;
    // The fixture: a stored level, taken back, lies below its reading by the
    // floats' rounding alone.
    int below = 0;
    for (int i = 0; i < 3; ++i)
        below += stored[i] - before < readings[i];
    ASSERT_GT(below, 0);

    Calibrate(*antenna, ANT_AFTER_DB);
    const size_t updates = m_pMainWnd->nCount(WM_SIGNAL_UPDATED);
    Measure(signal, CMeasureProcess::UPDATE_ONLY_IF_LARGER);
    EXPECT_EQ(LevelsOf(*signal), stored);
    EXPECT_EQ(signal->fGetCableCorrection(), PREAMP_DB + CABLE_DB);
    EXPECT_EQ(signal->fGetTransducerCorrection(), ANT_BEFORE_DB);
    EXPECT_EQ(m_pMainWnd->nCount(WM_SIGNAL_UPDATED), updates);
}

// A row stored before the recalibration when the receiver read 0.5 dB less
// on quasi-peak and average (the peak as now): quasi-peak and average are
// taken, the row stores the new antenna factor, and the peak, kept, is
// corrected with it too: each level is its reading plus the path's
// corrections after the recalibration.
TEST_F(MeasureRecalibration, ALargerReadingRecorrectsTheWholeRow)
{
    CSignal* signal = AddSignal(48 * MHz, -100.0f);
    const Levels readings = Readings(signal);
    AddDevice("Preamp", CDevice::TYPE_PREAMP, PREAMP_DB);
    AddDevice("Cable", CDevice::TYPE_CABLE, CABLE_DB);
    AddDevice("Ant1", CDevice::TYPE_TRANSDUCER, ANT_AFTER_DB);
    const float before = PREAMP_DB + CABLE_DB + ANT_BEFORE_DB;
    signal->SetPeakAmp(readings[0] + before);
    signal->SetQPAmp(readings[1] - 0.5f + before);
    signal->SetAvgAmp(readings[2] - 0.5f + before);
    signal->SetCableCorrection(PREAMP_DB + CABLE_DB);
    signal->SetTransducerCorrection(ANT_BEFORE_DB);

    Measure(signal, CMeasureProcess::UPDATE_ONLY_IF_LARGER);
    EXPECT_EQ(signal->fGetCableCorrection(), PREAMP_DB + CABLE_DB);
    EXPECT_EQ(signal->fGetTransducerCorrection(), ANT_AFTER_DB);
    // By hand: the row's corrections are -34.9950 + 1.3217 + 15.4866 =
    // -18.1867 dB, and each level is its reading plus that.
    const float after = PREAMP_DB + CABLE_DB + ANT_AFTER_DB;
    EXPECT_NEAR(after, -18.1867f, 1e-5f);
    const Levels levels = LevelsOf(*signal);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(levels[i], readings[i] + after, 1e-4f) << i;
    EXPECT_NEAR(levels[0] - levels[2], readings[0] - readings[2], 1e-4f);
    EXPECT_NEAR(signal->fGetUncorrectedPeakAmp(), readings[0], 1e-4f);
}
