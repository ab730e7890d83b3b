#pragma once
// The numbers of the texts that the sweep step's parts share.

namespace rangor_texts
{
inline constexpr unsigned int IDS_START_NOT_BELOW_STOP = 3544;
inline constexpr unsigned int IDS_PATH_NOT_FOUND = 11009;
} // namespace rangor_texts
