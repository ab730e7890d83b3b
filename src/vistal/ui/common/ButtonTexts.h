#pragma once
// The numbers of the texts of the buttons that the dialogs share.

namespace button_texts
{
inline constexpr unsigned int IDS_OK = 1440;
inline constexpr unsigned int IDS_CANCEL = 1441;
inline constexpr unsigned int IDS_HELP = 1442;
} // namespace button_texts
