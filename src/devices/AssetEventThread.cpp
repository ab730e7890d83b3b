#include "devices/AssetEventThread.h"

#include "devices/AssetEvent.h"
#include "devices/AutoDevice.h"

#include <exception>

namespace
{
// The record of a connect or disconnect request.
struct AcpRequest
{
    std::shared_ptr<CAssetEventThread::DeviceLink> device;
    std::shared_ptr<IKorbelObject> driver;
    std::shared_ptr<CAssetEvent> sink;
    unsigned long number;
};

// Advises the sink on the driver; a sink whose device went away (or let go
// of the connection meanwhile) advises nothing.
void Connect(IKorbelObject* driver, CAssetEvent* sink)
{
    if (driver && sink)
        sink->Advise(*driver);
}

// Unadvises the sink from the driver, also one whose device let go of it
// (an abandoned connect's).
void Disconnect(IKorbelObject* driver, CAssetEvent* sink)
{
    if (driver && sink)
        sink->Unadvise(*driver);
}

// The thread's message target: handles the two requests.
class CAcpTarget : public CMessageTarget
{
public:
    explicit CAcpTarget(std::shared_ptr<CMessageQueue> queue) : CMessageTarget(std::move(queue)) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_ACP_CONNECT && message != WM_ACP_DISCONNECT)
            return CMessageTarget::WindowProc(message, wParam, lParam);
        const auto request = TakeMessageRecord<AcpRequest>(lParam);
        if (!request)
            return 0;
        // A failure leaves the device without an advised sink, which its
        // connect reports; the waiting thread is released always.
        try
        {
            if (message == WM_ACP_CONNECT)
                Connect(request->driver.get(), request->sink.get());
            else
                Disconnect(request->driver.get(), request->sink.get());
        }
        catch (const std::exception&) // see above
        {
        }
        request->device->With([number = request->number](CAutoDevice& device)
                              { device.HandshakeAnswered(number); });
        return 0;
    }
};
} // namespace

void CAssetEventThread::DeviceLink::Clear()
{
    std::lock_guard lock(m_mutex);
    m_pDevice = nullptr;
}

CAssetEventThread::CAssetEventThread()
    : m_queue(CMessageQueue::Create()), m_pEnded(std::make_shared<CEvent>(true))
{
    // The target exists, and takes posts, before the thread runs.
    auto target = std::make_unique<CAcpTarget>(m_queue);
    m_target = target->GetHandle();
    m_thread = std::thread(
        [queue = m_queue, ended = m_pEnded, target = std::move(target)]() mutable
        {
            CMessageQueue::AttachToCurrentThread(queue);
            queue->Run();
            target.reset();
            ended->Set();
        });
}

CAssetEventThread::~CAssetEventThread()
{
    if (m_thread.joinable())
        bQuit(QUIT_TIMEOUT);
}

bool CAssetEventThread::bPost(UINT message, std::shared_ptr<DeviceLink> device,
                              std::shared_ptr<IKorbelObject> driver,
                              std::shared_ptr<CAssetEvent> sink, unsigned long request)
{
    return m_target.PostMessage(
        message, 0,
        std::make_unique<AcpRequest>(
            AcpRequest{std::move(device), std::move(driver), std::move(sink), request}));
}

bool CAssetEventThread::bQuit(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable())
        return true;
    m_queue->PostQuitMessage(0);
    if (m_pEnded->Wait(timeout))
    {
        m_thread.join();
        return true;
    }
    m_thread.detach();
    return false;
}
