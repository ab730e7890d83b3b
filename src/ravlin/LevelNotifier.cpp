/*
 * Runs one level change on its own thread: it tells each non-null source in turn, releases each
 * one once told, and flags the end.
 */
#include "ravlin/LevelNotifier.h"

#include <exception>

CLevelNotifier::CLevelNotifier(std::vector<std::shared_ptr<IVrexEventSource>> sources,
                               std::int16_t level)
{
    // The thread is started in the body, after m_bDone has been initialised, because the thread
    // writes it.
    m_thread = std::thread(
        [this, sources = std::move(sources), level]() mutable
        {
            for (auto& source : sources)
            {
                if (!source)
                    continue;
                try
                {
                    source->EventLevelChanged(level);
                }
                catch (const std::exception&)
                {
                    // Results are not used; a source that throws is passed over
                    // like one that fails.
                }
                source.reset();
            }
            // Set last, so once bIsDone is true the thread touches no source and joining it does
            // not block for long.
            m_bDone = true;
        });
}

CLevelNotifier::~CLevelNotifier()
{
    if (m_thread.joinable())
        m_thread.join();
}
