#pragma once
// The run of a test program's cases as the test command accounts for it; both
// test mains run their cases through it. Made first thing in main, it takes
// EMI_TEST_RECORD (the record file the CTest files of
// cmake/EmiTestGroups.cmake give each test process) out of the environment,
// so that only the process CTest started keeps the record: neither the test
// program started again by a case nor a death test's process inherits it.
//
// The record, when one is named: a line "named <Suite.Case>" for every case
// the run's filter names as the run starts ("disabled <Suite.Case>" for one
// it names that is disabled), "started <Suite.Case>" as a case starts and
// "passed", "failed" or "skipped <Suite.Case>" as it ends, and last, once the
// run of the cases is over, "ended <the process's exit code>". A case named
// but never started did not run, one started but never ended ended its
// process (scripts/cases-not-run lists those, the disabled and the skipped
// ones). Each line is one write to the file, so a process that crashes
// leaves every line it wrote. A skipped or disabled case is also named on the
// standard output as a CTest label, "skipped: <Suite.Case>" or
// "disabled: <Suite.Case>", which CTest prints in its summary of labels: a
// process whose other cases passed passes, and the case still shows.
//
// A process that ends before its run of the cases has fails, whatever code
// it ended with: through exit() or quick_exit() it says so here, naming the
// case it ended in; through _exit() or the like, which run no handler, the
// last line is missing, and scripts/run-test-process, which CTest starts
// each test process with, fails it. A forked child and a death test's
// process are left to end as they end.
//
// Single-threaded: made and run on the main thread; the listener's events
// come on the thread that runs the cases.

#include <string>

class CaseRun
{
public:
    CaseRun();
    CaseRun(const CaseRun&) = delete;
    CaseRun& operator=(const CaseRun&) = delete;

    // Runs the cases (after InitGoogleTest) and returns the process's exit
    // code: as nTestProgramExit (TestOutcome.h) says, and 1 when the record
    // could not be written.
    int nRun();

private:
    std::string m_recordPath;
};
