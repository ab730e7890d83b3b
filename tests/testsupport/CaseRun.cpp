#include "testsupport/CaseRun.h"

#include "testsupport/TestOutcome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr const char* RECORD_VARIABLE = "EMI_TEST_RECORD";

// The process whose run of the cases the early-end check watches, and
// whether that run has ended.
pid_t g_runPid = 0;
std::atomic<bool> g_runEnded{false};

std::string FullName(const ::testing::TestInfo& test)
{
    return std::string(test.test_suite_name()) + "." + test.name();
}

// Called by exit() and quick_exit(): a process that ends while its run of the
// cases is still going ends as failed. Ending here with _Exit leaves out the
// handlers after this one (the leak check among them); the streams are
// flushed first.
void FailAnEarlyEnd()
{
    if (g_runEnded || ::getpid() != g_runPid || !GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string during = current ? " during " + FullName(*current) : std::string();
    std::fflush(stdout);
    std::fprintf(stderr, "The process ended%s, before its run of the cases had ended.\n",
                 during.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Writes the record's lines and the CTest labels of the cases that did not
// run. Owned by
// GoogleTest's list of listeners (it lives until the program's end); writes
// nothing in any process but the one that made it.
class RecordingListener : public ::testing::EmptyTestEventListener
{
public:
    explicit RecordingListener(int file) : m_file(file), m_pid(::getpid()) {}
    ~RecordingListener() override { ::close(m_file); }

    bool bFailed() const { return m_failed; }

    void OnTestProgramStart(const ::testing::UnitTest& run) override
    {
        for (int s = 0; s < run.total_test_suite_count(); ++s)
        {
            const ::testing::TestSuite& suite = *run.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t)
            {
                const ::testing::TestInfo& test = *suite.GetTestInfo(t);
                if (test.should_run())
                    Write("named " + FullName(test));
                else if (test.is_reportable())
                    Name("disabled", test);
            }
        }
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        Write("started " + FullName(test));
    }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult& result = *test.result();
        if (result.Skipped())
            Name("skipped", test);
        else
            Write(std::string(result.Failed() ? "failed " : "passed ") + FullName(test));
    }

    // The record's last line, written once the run of the cases is over.
    void WriteEnd(int exitCode) { Write("ended " + std::to_string(exitCode)); }

private:
    // A case that did not run (a filter's disabled one, or one that skipped
    // itself) goes into the record and onto the output as a CTest label.
    void Name(const char* how, const ::testing::TestInfo& test)
    {
        Write(std::string(how) + " " + FullName(test));
        if (::getpid() == m_pid)
        {
            std::printf("<CTestLabel>%s: %s</CTestLabel>\n", how, FullName(test).c_str());
            std::fflush(stdout);
        }
    }

    void Write(std::string line)
    {
        if (::getpid() != m_pid)
            return;
        line += '\n';
        if (::write(m_file, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            m_failed = true;
    }

    const int m_file;
    const pid_t m_pid;
    bool m_failed = false;
};
} // namespace

CaseRun::CaseRun()
{
    if (const char* path = std::getenv(RECORD_VARIABLE))
    {
        m_recordPath = path;
        ::unsetenv(RECORD_VARIABLE);
    }
}

int CaseRun::nRun()
{
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    RecordingListener* recording = nullptr;
    if (!m_recordPath.empty())
    {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(m_recordPath).parent_path(),
                                            error);
        const int file =
            ::open(m_recordPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (file < 0)
        {
            std::fprintf(stderr, "Cannot write the record of the cases to %s\n",
                         m_recordPath.c_str());
            return 1;
        }
        auto* listener = new RecordingListener(file);
        listeners.Append(listener);
        recording = listener;
    }
    g_runPid = ::getpid();
    std::atexit(FailAnEarlyEnd);
    std::at_quick_exit(FailAnEarlyEnd);
    const int result = nTestProgramExit(RUN_ALL_TESTS());
    g_runEnded = true;
    if (!recording)
        return result;
    if (!recording->bFailed())
        recording->WriteEnd(result);
    if (recording->bFailed())
    {
        std::fprintf(stderr, "Writing the record of the cases to %s failed\n",
                     m_recordPath.c_str());
        return 1;
    }
    return result;
}
