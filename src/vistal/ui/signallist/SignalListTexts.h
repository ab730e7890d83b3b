#pragma once
// The numbers of the texts that the signal list's view, printing and snapshot share.

namespace signallist_texts
{
inline constexpr unsigned int IDS_PRINT_FILE_FAILED = 11067;
} // namespace signallist_texts
