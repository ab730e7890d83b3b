/*
 * Lets a writer, given a path to a pipe's write end, stream bytes that a background thread copies
 * into the target file, keeping the last TAIL_BYTES of them. Setup failures in the constructor
 * land in m_nOpenError instead of throwing. nFinish closes the write end so the thread reads end
 * of file, then joins it, closes the file and returns the first error. m_nError is set by the
 * thread and read after the join.
 */
#include "platform/CheckedFileSink.h"

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

CCheckedFileSink::CCheckedFileSink(const std::string& path)
{
    // Mode 0666 is reduced by the process umask, as open does for any new file.
    m_nFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_nFile < 0)
    {
        m_nOpenError = errno;
        return;
    }
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
    {
        m_nOpenError = errno;
        ::close(m_nFile);
        m_nFile = -1;
        return;
    }
    m_nReadEnd = ends[0];
    m_nWriteEnd = ends[1];
    try
    {
        m_thread = std::thread([this] { Copy(); });
    }
    catch (const std::system_error& e)
    {
        m_nOpenError = e.code().value();
        // With no thread to join, all three descriptors close, and nFinish returns m_nOpenError
        // from then on.
        for (int* fd : {&m_nFile, &m_nReadEnd, &m_nWriteEnd})
            ::close(std::exchange(*fd, -1));
    }
}

CCheckedFileSink::~CCheckedFileSink()
{
    nFinish();
}

std::string CCheckedFileSink::sGetWriterPath() const
{
    if (m_nWriteEnd < 0)
        return std::string();
    // Opening this path reaches the pipe's write end through its descriptor.
    return "/proc/self/fd/" + std::to_string(m_nWriteEnd);
}

int CCheckedFileSink::nFinish()
{
    if (m_nOpenError != 0)
        return m_nOpenError;
    // A second call, such as the destructor's after an explicit one, only returns the stored
    // error.
    if (std::exchange(m_bFinished, true))
        return m_nError;
    // The thread reads up to the end of the pipe, which comes once the last
    // writer's end is closed.
    ::close(std::exchange(m_nWriteEnd, -1));
    m_thread.join();
    ::close(std::exchange(m_nReadEnd, -1));
    // A close failure counts only when copying had none, so the first error is the one kept.
    if (::close(std::exchange(m_nFile, -1)) != 0 && m_nError == 0)
        m_nError = errno;
    return m_nError;
}

void CCheckedFileSink::Copy()
{
    // Each read takes up to 64 KiB from the pipe.
    std::vector<char> buffer(64 * 1024);
    for (;;)
    {
        const ssize_t n = ::read(m_nReadEnd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            if (m_nError == 0)
                m_nError = errno;
            return;
        }
        if (n == 0)
            return;
        const auto size = static_cast<std::size_t>(n);
        // After a failure the rest is read and dropped: the writer goes on
        // to its end and the file is not written whole.
        if (m_nError == 0)
            bWrite(buffer.data(), size);
        // The tail is kept even after a write failure, trimmed to its last TAIL_BYTES bytes.
        m_sTail.append(buffer.data(), size);
        if (m_sTail.size() > TAIL_BYTES)
            m_sTail.erase(0, m_sTail.size() - TAIL_BYTES);
    }
}

bool CCheckedFileSink::bWrite(const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(m_nFile, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of zero bytes counts as EIO, so the loop cannot spin without progress.
            m_nError = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
