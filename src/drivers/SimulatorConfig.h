#pragma once
// CSimulatorConfig: what the simulated receiver is told by its INI file
// (CSimulatorConfig::FILE_NAME beside the installed plug-in), so that a user
// can change what the simulated equipment under test emits. Section
// "Simulator": "Time Scale" (real seconds per simulated second, 0 to 1000;
// 0 completes everything at once), "Noise Density" (the noise floor in dBm
// per Hz of resolution bandwidth), "Serial Number", "Correction Points" (the
// number of amplitude correction points the receiver accepts in one set, 0 to
// MAX_CORRECTION_POINTS, which is also the default). Sections "Emitter 1",
// "Emitter 2", ...: "Frequency" (Hz), "Peak", "Quasi-peak" and "Average"
// (dBm). For example:
//
//     [Simulator]
//     Time Scale=0.01
//     [Emitter 1]
//     Frequency=100000000
//     Peak=-40
//     Quasi-peak=-46
//     Average=-58
//
// Emitters are read from 1 upwards up to the first number without a section,
// at most MAX_EMITTERS. An emitter without a positive frequency or a peak
// level is left out; a missing quasi-peak is the peak and a missing average
// the quasi-peak; a quasi-peak above the peak is taken as the peak, an
// average above the quasi-peak as the quasi-peak, so that peak >= quasi-peak
// >= average always holds. A value that is no number, or out of range,
// leaves the default. The file is read with a size limit; a missing or
// unreadable file gives the defaults.
//
// A plain value; the simulator reads it once when it is made.

#include "platform/String.h"

#include <string>
#include <vector>

class CProfileData;

// One emission of the simulated equipment under test.
struct SimulatedEmitter
{
    double dFreq = 0.0;      // Hz
    float fPeak = 0.0f;      // dBm
    float fQuasiPeak = 0.0f; // dBm, <= fPeak
    float fAverage = 0.0f;   // dBm, <= fQuasiPeak
};

class CSimulatorConfig
{
public:
    static constexpr const char* FILE_NAME = "ZR-Simulator.ini";
    static constexpr size_t MAX_FILE_BYTES = 256u << 10;
    static constexpr size_t MAX_EMITTERS = 1000;
    static constexpr double MAX_TIME_SCALE = 1000.0;
    static constexpr int MAX_CORRECTION_POINTS = 501;

    double dTimeScale = 1.0;
    double dNoiseDensity = -164.0;
    CString sSerialNumber = "ZRS-000001";
    int nCorrectionPoints = MAX_CORRECTION_POINTS;
    // In file order.
    std::vector<SimulatedEmitter> emitters;

    // The configuration of the file at path: the defaults when there is no
    // file (or it cannot be read, or is larger than MAX_FILE_BYTES).
    static CSimulatorConfig FromFile(const std::string& path);
    // The configuration of parsed file data.
    static CSimulatorConfig FromData(const CProfileData& data);
};
