#pragma once
// The states of a run in which the edit-gate tests try the main window's
// edits and commands, their names for the test output, and the text of the
// refusal during a run.

inline constexpr const char* RUNNING_TEXT = "The test is already running.";

enum RUN
{
    IDLE,
    RUNNING,
    PAUSED,
    ENDED_WITH_ERROR
};
inline constexpr const char* RUN_NAMES[] = {"idle", "running", "paused", "ended with an error"};
