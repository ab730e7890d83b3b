/*
 * Starts a thread that attaches the queue and runs it; destruction posts quit and joins.
 */
#include "testsupport/HeadlessLoop.h"

CHeadlessLoop::CHeadlessLoop() : m_queue(CMessageQueue::Create())
{
    m_thread = std::thread(
        [queue = m_queue]
        {
            CMessageQueue::AttachToCurrentThread(queue);
            queue->Run();
        });
}

CHeadlessLoop::~CHeadlessLoop()
{
    m_queue->PostQuitMessage(0);
    m_thread.join();
}
