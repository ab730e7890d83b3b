#pragma once
// The numbers of the texts that the report dialogs and views share.

namespace report_texts
{
inline constexpr unsigned int IDS_REPORT = 376;
} // namespace report_texts
