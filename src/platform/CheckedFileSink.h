#pragma once
// A file that a writer which cannot tell its own write errors (the toolkit's
// PDF engine, whose end reports success for a file cut short) writes
// through a pipe: the writer opens the pipe by a name of this process
// (sGetWriterPath) as it would open the file, and a thread of this object
// copies every byte it receives into the file with checked writes. When all
// writers have closed the pipe, nFinish tells the errno of the first write
// (or of the file's close) that failed, in the disk's or the file-size
// limit's terms (ENOSPC, EFBIG, EIO); after a failure the thread still reads
// the pipe to its end, so the writer is never held.
//
// Data: the file's descriptor and the pipe's two ends, the thread, and what
// the thread found (the last bytes received, the first error), which nFinish
// reads once the thread has ended. Linux: the writer's name is the pipe's
// entry under /proc/self/fd.
//
// Any one thread at a time; the copying thread is this object's own and is
// joined by nFinish or the destructor.

#include <cstddef>
#include <string>
#include <thread>

class CCheckedFileSink
{
public:
    // Opens path for writing (made when missing, with the mode 0666 less
    // the umask; emptied when present) and starts the copying thread.
    explicit CCheckedFileSink(const std::string& path);
    // Finishes as nFinish does.
    ~CCheckedFileSink();
    CCheckedFileSink(const CCheckedFileSink&) = delete;
    CCheckedFileSink& operator=(const CCheckedFileSink&) = delete;

    // 0 when the file and the pipe are open; else the errno of the failure.
    int nGetOpenError() const { return m_nOpenError; }
    // The name a writer opens to write into the file; empty when the sink
    // could not be opened. Valid until nFinish.
    std::string sGetWriterPath() const;
    // Closes this object's end of the pipe, waits until every writer has
    // closed its own and every byte received has gone to the file, and
    // closes the file: 0 when all of it was written, else the errno of the
    // first failure. Once only; later calls give the same answer.
    int nFinish();
    // After nFinish: the last bytes (at most TAIL_BYTES) of what the writer
    // wrote, to check the end of the file's format.
    const std::string& sGetTail() const { return m_sTail; }

    static constexpr std::size_t TAIL_BYTES = 32;

private:
    // The copying thread's work.
    void Copy();
    // Writes data whole into the file; false with m_nError set on failure.
    bool bWrite(const char* data, std::size_t size);

    int m_nFile = -1;
    int m_nReadEnd = -1;
    int m_nWriteEnd = -1;
    int m_nOpenError = 0;
    int m_nError = 0;
    bool m_bFinished = false;
    std::string m_sTail;
    std::thread m_thread;
};
