#pragma once
// What the sweep dialogs, their pages and the sweep views share: the numbers
// of the texts they show, the detectors' predefined list, the decimals of a
// frequency in MHz, the colour of the picker and the settings of a new band.

#include "widgery/ui/ColorRef.h"

namespace sweep_constants
{
inline constexpr unsigned int IDS_TIME_UNIT = 73;
inline constexpr unsigned int IDS_PATH = 368;
inline constexpr unsigned int IDS_CAPTION = 370;
inline constexpr unsigned int IDS_DWELL_TIME = 565;
inline constexpr unsigned int IDS_SWEEPS = 995;
inline constexpr unsigned int IDS_DWELL_FOR = 1201;
inline constexpr unsigned int IDS_OUTPUT_TRACE = 1202;
inline constexpr unsigned int IDS_WHEN_COMPLETE = 1511;
inline constexpr unsigned int IDS_UNCAL = 1514;
inline constexpr unsigned int IDS_REPLACE = 1515;
inline constexpr unsigned int IDS_MAX_HOLD = 1516;
inline constexpr unsigned int IDS_VIDEO_AVERAGE = 1517;
inline constexpr unsigned int IDS_START = 1530;
inline constexpr unsigned int IDS_STOP = 1531;
inline constexpr unsigned int IDS_REQUIRED = 4817;

inline constexpr int DETECTOR_LIST = 3;
inline constexpr int FREQ_DECIMALS = 3;
inline constexpr COLORREF PICKER_BLUE = 0xFF0000;

inline constexpr double DEFAULT_RBW_HZ = 120e3;
inline constexpr double DEFAULT_VBW_HZ = 300e3;
inline constexpr float DEFAULT_REF_LEVEL_DBUV = 80.0f;
} // namespace sweep_constants
