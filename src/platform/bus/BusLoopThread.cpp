/*
 * Runs enterEventLoop on its own thread until Stop leaves it or a bus error ends it; the error
 * sets the lost flag before onLost is called.
 */
#include "platform/bus/BusLoopThread.h"

CBusLoopThread::CBusLoopThread(sdbus::IConnection& connection, std::function<void()> onLost)
    : m_connection(connection)
{
    m_thread = std::thread(
        [this, onLost = std::move(onLost)]
        {
            try
            {
                m_connection.enterEventLoop();
            }
            catch (const sdbus::Error&)
            {
                m_bLost = true;
                if (onLost)
                    onLost();
            }
        });
}

CBusLoopThread::~CBusLoopThread()
{
    Stop();
}

void CBusLoopThread::Stop()
{
    // A second Stop, or the destructor after Stop, finds nothing to join.
    if (!m_thread.joinable())
        return;
    m_connection.leaveEventLoop();
    m_thread.join();
}
