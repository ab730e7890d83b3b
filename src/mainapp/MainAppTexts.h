#pragma once
// The numbers of the texts that the main window's parts share.

namespace mainapp_texts
{
inline constexpr unsigned int IDS_MEASURE = 851;
inline constexpr unsigned int IDS_SWEEP = 1093;
inline constexpr unsigned int IDS_DONE = 1443;
inline constexpr unsigned int IDS_ERROR = 4825;
inline constexpr unsigned int IDS_AN_ERROR = 4826;
inline constexpr unsigned int IDS_ERROR_OCCURRED = 4826; // "An error occurred."
inline constexpr unsigned int IDS_SAVING = 4839;
inline constexpr unsigned int IDS_WRONG_MODEL = 4897;
inline constexpr unsigned int IDS_MISMATCH_CAPTION = 4904;
inline constexpr unsigned int IDS_NO_RECEIVER = 11010; // "Receiver not found!"
inline constexpr unsigned int IDS_APP_NAME = 57344;
} // namespace mainapp_texts
