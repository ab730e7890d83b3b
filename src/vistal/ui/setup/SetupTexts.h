#pragma once
// The numbers of the texts that the setup views, dialogs and tree commands
// share, and of the predefined list of frequency units.

namespace setup_texts
{
inline constexpr unsigned int IDS_EQUIPMENT = 337;
inline constexpr unsigned int IDS_SIGNAL_PATHS = 367;
inline constexpr unsigned int IDS_DELETE = 1445;
inline constexpr unsigned int IDS_MOVE_UP = 1465;
inline constexpr unsigned int IDS_MOVE_DOWN = 1466;
inline constexpr unsigned int IDS_CLOSE = 1482;
inline constexpr unsigned int IDS_SAME_NAME = 4806;
inline constexpr unsigned int IDS_OUT_OF_MEMORY = 4808;
inline constexpr unsigned int IDS_VERIFIED = 4809;
inline constexpr unsigned int IDS_NOT_VERIFIED = 4810;
inline constexpr unsigned int IDS_ERROR = 4825; // "Error:\n"
// "%1 was changed in the resource library by another program while it was
// shown here. ..."
inline constexpr unsigned int IDS_CHANGED_ELSEWHERE = 11300;
// "%1 was deleted from the resource library by another program while it was shown here. ..."
inline constexpr unsigned int IDS_DELETED_ELSEWHERE = 11301;

inline constexpr int FREQ_UNIT_LIST = 2;
} // namespace setup_texts
