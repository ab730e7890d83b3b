#include "toolwell/TestStatus.h"

// The record frees nothing: text and node belong to the sender.
CTestStatus::~CTestStatus() = default;
