#include "drivers/SimulatorConfig.h"

#include "platform/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The whole text of a regular file of at most maxBytes; nothing for any
// other file. Opened without blocking, so that a FIFO in its place cannot
// hang the driver.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) <= maxBytes)
    {
        text.emplace();
        char buf[8192];
        for (;;)
        {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || text->size() + static_cast<size_t>(n) > maxBytes)
            {
                if (n != 0)
                    text.reset();
                break;
            }
            text->append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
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
    if (std::optional<double> points = ReadNumber(data, "Simulator", "Correction Points");
        points && *points >= 0.0 && *points <= MAX_CORRECTION_POINTS &&
        *points == std::floor(*points))
        config.nCorrectionPoints = static_cast<int>(*points);

    for (size_t n = 1; n <= MAX_EMITTERS; ++n)
    {
        CString section = CString::Formatted("Emitter %zu", n);
        if (!data.bHasSection(section))
            break;
        if (std::optional<SimulatedEmitter> e = ReadEmitter(data, section))
            config.emitters.push_back(*e);
    }
    return config;
}
