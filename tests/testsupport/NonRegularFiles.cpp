/*
 * Makes one each of a FIFO, a folder, a listening UNIX socket, and null and zero character
 * devices, and records them as entries. Path finds an entry by the start of its description.
 * bWaitedOnAPipe runs an action while a feeder thread stands by: after 20 s it repeatedly opens
 * each FIFO for writing, writes and closes it, so that a read blocked there gets data and then end
 * of file. The socket stays open until the destructor.
 */
#include "testsupport/NonRegularFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
[[noreturn]] void Fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A device file of the folder like the system's one, or the system's one
// where the folder may not hold devices.
std::string Device(const std::filesystem::path& folder, const char* name, unsigned int minor)
{
    const std::string path = (folder / name).string();
    // makedev(1, 3) and makedev(1, 5) are the numbers of the system's null and zero devices.
    // Making a device needs privilege, and any failure falls back to the system's path.
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0)
        return path;
    return std::string("/dev/") + name;
}
} // namespace

NonRegularFiles::NonRegularFiles(const std::filesystem::path& folder)
{
    const std::string dir = (folder / "folder.txt").string();
    if (::mkdir(dir.c_str(), 0755) != 0)
        Fail("mkdir", dir);
    const std::string fifo = (folder / "pipe.txt").string();
    if (::mkfifo(fifo.c_str(), 0644) != 0)
        Fail("mkfifo", fifo);
    m_fifos.push_back(fifo);

    const std::string socket = (folder / "socket.txt").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating null, so a path of sizeof sun_path bytes or
    // more is refused before the copy.
    if (socket.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + socket);
    std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
    m_nSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind creates the socket file at the path, and listen makes it a listening socket.
    if (m_nSocket < 0 || ::bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(m_nSocket, 1))
        Fail("socket", socket);

    m_entries = {{"FIFO without a writer", fifo},
                 {"folder", dir},
                 {"socket", socket},
                 {"null device", Device(folder, "null", 3)},
                 {"zero device", Device(folder, "zero", 5)}};
}

NonRegularFiles::~NonRegularFiles()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
}

const std::string& NonRegularFiles::Path(const std::string& kind) const
{
    for (const Entry& entry : m_entries)
        if (std::string(entry.what).rfind(kind, 0) == 0)
            return entry.path;
    throw std::out_of_range("no entry " + kind);
}

bool NonRegularFiles::bWaitedOnAPipe(const std::function<void()>& action) const
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool fed = false;
    std::thread feeder(
        [&]
        {
            std::unique_lock lock(mutex);
            // If the action ends within 20 s, done is set and the feeder returns without touching
            // a FIFO, so fed stays false.
            if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
                return;
            // The action waits: a reader blocked on a FIFO gets bytes and the
            // end of the file, again until the action is over.
            while (!done)
            {
                // The mutex is released while feeding so that Stop can set done meanwhile. With
                // O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking,
                // and that FIFO is skipped.
                lock.unlock();
                for (const std::string& fifo : m_fifos)
                {
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0)
                        continue;
                    const std::string junk(4096, 'x');
                    (void)!::write(fd, junk.data(), junk.size());
                    ::close(fd);
                    // fed is written only on the feeder thread and read only after join, so it
                    // needs no lock.
                    fed = true;
                }
                lock.lock();
                changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
            }
        });
    // The feeder stops and is joined on every way out, an exception of the
    // action included.
    struct Stop
    {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& done;
        std::thread& feeder;
        ~Stop()
        {
            {
                std::lock_guard lock(mutex);
                // done is set under the mutex, so the feeder's wait predicate cannot miss it
                // between its check and the notify.
                done = true;
            }
            changed.notify_all();
            feeder.join();
        }
    };
    {
        const Stop stop{mutex, changed, done, feeder};
        action();
    }
    return fed;
}
