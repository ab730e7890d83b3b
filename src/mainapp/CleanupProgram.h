#pragma once
// The clean-up program "Quellmark" that the main program starts as it ends,
// to stop outside modules it may have left running. It is started from the
// program folder only, never from the current directory: by absolute path,
// without a shell, in a session of its own, with no descriptor of ours
// besides standard input, output and error (those three go to /dev/null).
// Nothing waits for it, and a failure to start it changes nothing.
//
// Functions only; any thread.

#include "platform/String.h"

namespace cleanup_program
{
// The file name of the program inside the program folder.
inline constexpr const char* NAME = "Quellmark";

// Starts <programFolder>/Quellmark with no arguments. programFolder must be
// absolute (an empty or relative folder starts nothing). True when the
// program was started.
bool bStart(const CString& programFolder);
} // namespace cleanup_program
