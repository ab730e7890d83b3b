/*
 * Serves clipboard::Get from an atomic pointer to the installed implementation. While none is
 * installed, or after null is installed, it falls back to an in-process text slot guarded by a
 * mutex.
 */
#include "platform/Clipboard.h"

#include <atomic>
#include <mutex>

namespace
{
class LocalClipboard : public IClipboard
{
public:
    bool SetText(const CString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_text = text;
        return true;
    }
    std::optional<CString> GetText() override
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    // Empty until the first SetText, so GetText gives nothing before then.
    std::optional<CString> m_text;
};

LocalClipboard g_local;
std::atomic<IClipboard*> g_current{nullptr};
} // namespace

namespace clipboard
{
IClipboard& Get()
{
    IClipboard* c = g_current.load();
    return c ? *c : g_local;
}

void Install(IClipboard* impl)
{
    g_current.store(impl);
}
} // namespace clipboard
