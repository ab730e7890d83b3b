/*
 * Turns the INI text beside the plug-in into a CSimulatorConfig. FromFile reads the file with a
 * size limit and passes the parsed data to FromData. FromData starts from the defaults and takes a
 * value only when ReadNumber finds a finite number in range. Emitters come from numbered sections
 * through ReadEmitter, which drops an unusable emitter and clamps its levels into peak,
 * quasi-peak, average order.
 */
#include "drivers/SimulatorConfig.h"

#include "platform/ProfileStore.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The whole text of a regular file of at most maxBytes; nothing for any
// other file. Read without waiting, so that a FIFO in its place cannot hang
// the driver.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes)
{
    std::string text;
    int errorNumber = 0;
    // The error number is not looked at; every failure gives the defaults.
    if (regular_file::eRead(path, maxBytes, text, errorNumber) != regular_file::STATUS::OK)
        return std::nullopt;
    return text;
}

// The value as a finite number, or nothing when it is absent or no number.
std::optional<double> ReadNumber(const CProfileData& data, const char* section, const char* entry)
{
    CString text;
    if (!data.bGetString(section, entry, text))
        return std::nullopt;
    text.TrimLeft();
    text.TrimRight();
    if (text.IsEmpty())
        return std::nullopt;
    const char* end = nullptr;
    double value = cnum::toDouble(text.c_str(), &end);
    // The end pointer must reach the terminating zero, so any text left after the number refuses
    // the value, as do NaN and infinite values.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Levels far outside what any receiver shows are taken as typing errors.
bool bIsLevel(double dbm)
{
    return dbm >= -300.0 && dbm <= 100.0;
}

std::optional<SimulatedEmitter> ReadEmitter(const CProfileData& data, const CString& section)
{
    std::optional<double> freq = ReadNumber(data, section, "Frequency");
    std::optional<double> peak = ReadNumber(data, section, "Peak");
    if (!freq || !peak || *freq <= 0.0 || !bIsLevel(*peak))
        return std::nullopt;

    SimulatedEmitter e;
    e.dFreq = *freq;
    e.fPeak = static_cast<float>(*peak);
    std::optional<double> qp = ReadNumber(data, section, "Quasi-peak");
    // Example: a quasi-peak of -30 with a peak of -40 becomes -40, and the average is then capped
    // by that clamped quasi-peak.
    e.fQuasiPeak = qp && bIsLevel(*qp) ? std::min(static_cast<float>(*qp), e.fPeak) : e.fPeak;
    std::optional<double> avg = ReadNumber(data, section, "Average");
    e.fAverage =
        avg && bIsLevel(*avg) ? std::min(static_cast<float>(*avg), e.fQuasiPeak) : e.fQuasiPeak;
    return e;
}
} // namespace

CSimulatorConfig CSimulatorConfig::FromFile(const std::string& path)
{
    std::optional<std::string> text = ReadSmallFile(path, MAX_FILE_BYTES);
    if (!text)
        return CSimulatorConfig();
    CProfileData data;
    data.Parse(*text);
    return FromData(data);
}

CSimulatorConfig CSimulatorConfig::FromData(const CProfileData& data)
{
    CSimulatorConfig config;
    if (std::optional<double> scale = ReadNumber(data, "Simulator", "Time Scale");
        scale && *scale >= 0.0 && *scale <= MAX_TIME_SCALE)
        config.dTimeScale = *scale;
    if (std::optional<double> density = ReadNumber(data, "Simulator", "Noise Density");
        density && bIsLevel(*density))
        config.dNoiseDensity = *density;
    CString serial;
    if (data.bGetString("Simulator", "Serial Number", serial))
        config.sSerialNumber = serial;
    // The count must be a whole number: 12.5 is refused and the default stays.
    if (std::optional<double> points = ReadNumber(data, "Simulator", "Correction Points");
        points && *points >= 0.0 && *points <= MAX_CORRECTION_POINTS &&
        *points == std::floor(*points))
        config.nCorrectionPoints = static_cast<int>(*points);

    for (size_t n = 1; n <= MAX_EMITTERS; ++n)
    {
        CString section = CString::Formatted("Emitter %zu", n);
        // The numbers must follow one another: with sections 1, 2 and 4, only 1 and 2 are read.
        if (!data.bHasSection(section))
            break;
        // A section whose emitter is unusable is skipped without ending the loop, so the emitters
        // after it are still read.
        if (std::optional<SimulatedEmitter> e = ReadEmitter(data, section))
            config.emitters.push_back(*e);
    }
    return config;
}
