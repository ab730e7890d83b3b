#pragma once
// How a dialog's data exchange refuses a value: the validation text of the
// string id, with %1 the field's name (and %2, %3 when given), in a box captioned 4818 "Validation
// Message" with the exclamation icon (through the user messages), then the
// exchange fails (CDataExchange::Fail: the field takes the focus with its
// text selected, CUserException ends the exchange).

class CDataExchange;

inline constexpr unsigned int IDS_VALIDATION_CAPTION = 4818;

[[noreturn]] void FailValidation(CDataExchange* pDX, unsigned int nId, const char* szName,
                                 const char* p2 = nullptr, const char* p3 = nullptr);
