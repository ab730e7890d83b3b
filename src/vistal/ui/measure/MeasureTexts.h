#pragma once
// The numbers of the texts that the measurement dialogs, pages and views share.

namespace measure_texts
{
inline constexpr unsigned int IDS_TIME_UNIT = 73;
inline constexpr unsigned int IDS_PATH = 368;
inline constexpr unsigned int IDS_DWELL_TIME = 565;
inline constexpr unsigned int IDS_SWEEP_TIME = 842;
inline constexpr unsigned int IDS_RBW = 844;
inline constexpr unsigned int IDS_VBW = 845;
inline constexpr unsigned int IDS_AUTO = 1090;
} // namespace measure_texts
