#pragma once
// The numbers of the texts that the dialogs of a run share.

namespace run_texts
{
inline constexpr unsigned int IDS_SKIP = 852;
inline constexpr unsigned int IDS_ABORT = 1294;
} // namespace run_texts
