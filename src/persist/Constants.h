#pragma once
// Text constants shared by every library: separators, line breaks and the
// two VISA implementations with their library file names.

#include "platform/String.h"

namespace
{
const CString EMPTY_STRING("");
const CString CR_STRING("\r");
const CString TAB_STRING("\t");
const CString SEMICOLON_STRING(";");
const CString COMMA_STRING(",");
const CString SPACE_STRING(" ");
const CString CRLF_STRING("\r\n");
const CString VISA_VENDOR_ZR("Talveron/ZR VISA");
const CString VISA_LIBRARY_ZR("pnzrvisa32.dll");
const CString VISA_LIBRARY_NI("nivisa32.dll");
const CString VISA_VENDOR_NI("National Instruments VISA");
} // namespace
