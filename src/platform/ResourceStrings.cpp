/*
 * Keeps the installed string loader in a shared pointer behind a mutex and looks numbered texts up
 * through it.
 */
#include "platform/ResourceStrings.h"

#include <memory>
#include <mutex>

namespace
{
std::mutex g_stringsMutex;
std::shared_ptr<const resource_strings::Loader> g_loader;
} // namespace

namespace resource_strings
{
void SetLoader(Loader loader)
{
    auto next = loader ? std::make_shared<const Loader>(std::move(loader)) : nullptr;
    std::lock_guard lock(g_stringsMutex);
    g_loader = std::move(next);
}

std::optional<CString> Load(unsigned int id)
{
    std::shared_ptr<const Loader> loader;
    {
        std::lock_guard lock(g_stringsMutex);
        // The pointer is copied under the lock and the loader is called after the lock is
        // released, so a concurrent SetLoader cannot destroy the loader during a call.
        loader = g_loader;
    }
    if (!loader)
        return std::nullopt;
    return (*loader)(id);
}

CString Text(unsigned int id)
{
    if (auto text = Load(id))
        return *text;
    return CString::Formatted("#%u", id);
}
} // namespace resource_strings
