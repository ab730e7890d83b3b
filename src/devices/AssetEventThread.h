#pragma once
// CAssetEventThread: the process's asset-event thread. It advises a
// connection's completion sink (CAssetEvent, attached to its device) on the
// connection's driver object when told by WM_ACP_CONNECT and unadvises it
// on WM_ACP_DISCONNECT, and after either message answers the device with the
// request's number (HandshakeAnswered), which releases a thread waiting for
// that request. CAutoDevice starts one with the first connect and ends it
// when the last automated device goes.
//
// A request carries the device's link, a reference to the driver object (in
// place of a marshalled interface) and the sink; the request is a posted
// record of the thread's message target, which its handler takes, or which
// the message layer frees when it could not be delivered. The link reaches
// the device only while the device lives (CAutoDevice clears it in its
// destructor, waiting for a short step on the device being made), so a
// request that outlives its device's bounded wait touches nothing. The
// driver's Advise and Unadvise are called outside the link's lock: a device
// going away meanwhile detaches the sink, which then advises nothing, and no
// event reaches the device afterwards.
//
// Post and Quit may be called from any thread; the thread object itself is
// made and ended by CAutoDevice under its lock.

#include "korbelhost/KorbelObject.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

class CAssetEvent;
class CAutoDevice;

class CAssetEventThread
{
public:
    // The device as requests reach it: set while the device lives.
    class DeviceLink
    {
    public:
        explicit DeviceLink(CAutoDevice* device) : m_pDevice(device) {}
        // Forgets the device, waiting for a step With is making.
        void Clear();
        // Runs f with the device under the link's lock, when there is one.
        // f is a short step on the device that calls into no other library.
        template <class F> void With(F f)
        {
            std::lock_guard lock(m_mutex);
            if (m_pDevice)
                f(*m_pDevice);
        }

    private:
        std::mutex m_mutex;
        CAutoDevice* m_pDevice;
    };

    // Starts the thread.
    CAssetEventThread();
    // Ends the thread as Quit does with QUIT_TIMEOUT, unless it has ended.
    ~CAssetEventThread();
    CAssetEventThread(const CAssetEventThread&) = delete;
    CAssetEventThread& operator=(const CAssetEventThread&) = delete;

    static constexpr std::chrono::milliseconds QUIT_TIMEOUT{5000};

    // Posts WM_ACP_CONNECT or WM_ACP_DISCONNECT for the device with the
    // driver object, the sink to advise or unadvise on it and the request's
    // number, which the answer carries back; false when the thread cannot
    // take it (nothing will answer).
    bool bPost(UINT message, std::shared_ptr<DeviceLink> device,
               std::shared_ptr<IKorbelObject> driver, std::shared_ptr<CAssetEvent> sink,
               unsigned long request = 0);
    // Asks the thread to end and waits at most timeout; true when it ended
    // (and was joined). A thread that has not ended by then is left to end
    // on its own: it owns what it still uses.
    bool bQuit(std::chrono::milliseconds timeout);
    std::thread::id GetThreadId() const { return m_thread.get_id(); }

private:
    std::shared_ptr<CMessageQueue> m_queue;
    CTargetHandle m_target;
    std::shared_ptr<CEvent> m_pEnded;
    std::thread m_thread;
};
