/*
 * Hooks the calling thread's message queue to Qt's event loop. The queue's wake handler posts one
 * queued call to the application object, and that call delivers every pending message. The shared
 * flag keeps at most one such call queued at a time.
 */
#include "toolwell/ui/QtMessagePump.h"

#include "platform/MessageQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace qt_message_pump
{
void Install()
{
    std::shared_ptr<CMessageQueue> queue = CMessageQueue::Current();
    std::weak_ptr<CMessageQueue> weak = queue;
    // One delivery event at a time is enough: it delivers all that is pending.
    auto scheduled = std::make_shared<std::atomic<bool>>(false);
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    queue->SetWakeHandler(
        [weak, scheduled, app]
        {
            // Skipped when the application object is gone or a delivery call is already queued.
            if (!app || scheduled->exchange(true))
                return;
            QMetaObject::invokeMethod(
                app.data(),
                [weak, scheduled]
                {
                    // Cleared before delivering, so a message posted during delivery queues a
                    // fresh call instead of being left waiting.
                    scheduled->store(false);
                    if (auto q = weak.lock())
                        q->DeliverPending();
                },
                Qt::QueuedConnection);
        });
    // Delivers what was posted before the handler existed.
    queue->DeliverPending();
}

void Uninstall()
{
    CMessageQueue::Current()->SetWakeHandler({});
}
} // namespace qt_message_pump
