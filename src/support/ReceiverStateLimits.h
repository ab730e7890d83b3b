#pragma once
// The ranges a typed receiver setting must lie in before a run or a stored
// object takes it, in the model's units (Hz, s, dB, dBm). They are wide:
// what no receiver could use and what would break the arithmetic of a run
// (a frequency near the end of the double range, a sweep time of hours per
// segment, a number of sweeps beyond the 16 bits the sweep stores). The
// receiver of a band narrows the frequency range to its input's. Forms
// convert them into the units they show.
//
// Constants only; any thread.

namespace receiver_state_limits
{
inline constexpr double MAX_FREQ_HZ = 1e12;
inline constexpr double MIN_BANDWIDTH_HZ = 1.0;
inline constexpr double MAX_BANDWIDTH_HZ = 1e10;
inline constexpr double MIN_TIME_S = 1e-6;
inline constexpr double MAX_TIME_S = 100000.0;
inline constexpr double MAX_ATTENUATION_DB = 200.0;
// The largest correction (gain or loss) a device's table may give.
inline constexpr double MAX_CORRECTION_DB = 200.0;
inline constexpr double MIN_LEVEL_DBM = -200.0;
inline constexpr double MAX_LEVEL_DBM = 200.0;
inline constexpr unsigned int MAX_NUM_SWEEPS = 65535;
} // namespace receiver_state_limits
