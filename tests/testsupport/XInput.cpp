#include "testsupport/XInput.h"

#include <QCoreApplication>
#include <QWidget>

#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace
{
template <class F> void Bind(void* library, const char* name, F& function)
{
    function = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// The type of an X event as the toolkit's connection reads it.
constexpr unsigned char XCB_KEY_PRESS = 2;
constexpr unsigned char XCB_KEY_RELEASE = 3;
constexpr unsigned char XCB_EVENT_TYPE_MASK = 0x7f;
} // namespace

XInput::XInput(const char* display)
{
    m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    m_xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    Bind(m_x11, "XOpenDisplay", m_open);
    Bind(m_x11, "XCloseDisplay", m_close);
    Bind(m_x11, "XSync", m_sync);
    Bind(m_x11, "XDefaultRootWindow", m_root);
    Bind(m_x11, "XTranslateCoordinates", m_translate);
    Bind(m_x11, "XKeysymToKeycode", m_keyCode);
    Bind(m_xtst, "XTestFakeKeyEvent", m_key);
    Bind(m_xtst, "XTestFakeMotionEvent", m_motion);
    Bind(m_xtst, "XTestFakeButtonEvent", m_button);
    if (display && m_open && m_close && m_sync && m_root && m_translate && m_keyCode && m_key &&
        m_motion && m_button)
        m_display = m_open(display);
    if (m_display)
    {
        m_sentinel = KeyCode(XK_Shift_L);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

XInput::~XInput()
{
    if (m_display)
    {
        // A key a failed test left held down goes up.
        if (m_held)
            KeyUp();
        QCoreApplication::instance()->removeNativeEventFilter(this);
        m_close(m_display);
    }
    if (m_xtst)
        dlclose(m_xtst);
    if (m_x11)
        dlclose(m_x11);
}

unsigned char XInput::KeyCode(unsigned long keySymbol) const
{
    return m_keyCode(m_display, keySymbol);
}

void XInput::Keys(std::initializer_list<unsigned long> keySymbols)
{
    std::vector<unsigned char> codes;
    for (unsigned long symbol : keySymbols)
        codes.push_back(KeyCode(symbol));
    for (unsigned char code : codes)
        m_key(m_display, code, 1, 0);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        m_key(m_display, *code, 0, 0);
    m_sync(m_display, 0);
}

void XInput::KeyDown(unsigned long keySymbol)
{
    m_held = KeyCode(keySymbol);
    m_nHeldPresses = 0;
    m_key(m_display, m_held, 1, 0);
    m_sync(m_display, 0);
}

bool XInput::bRepeated(int count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The first press is the key's own; the repeats follow it.
    while (m_nHeldPresses < 1 + count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
    }
    return true;
}

void XInput::KeyUp()
{
    m_key(m_display, m_held, 0, 0);
    m_sync(m_display, 0);
    m_held = 0;
}

void XInput::Click(QWidget& widget, QPoint at, int count)
{
    QWidget& window = *widget.window();
    const QPoint inWindow = widget.mapTo(&window, at);
    int x = 0;
    int y = 0;
    unsigned long child = 0;
    m_translate(m_display, window.winId(), m_root(m_display), inWindow.x(), inWindow.y(), &x, &y,
                &child);
    m_motion(m_display, -1, x, y, 0);
    for (int i = 0; i < count; ++i)
    {
        m_button(m_display, 1, 1, 0);
        m_button(m_display, 1, 0, 0);
    }
    m_sync(m_display, 0);
}

bool XInput::bSettle(const std::function<void()>& deliver)
{
    const unsigned int sent = ++m_nSent;
    m_key(m_display, m_sentinel, 1, 0);
    m_key(m_display, m_sentinel, 0, 0);
    m_sync(m_display, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (bool seen = false;;)
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (deliver)
            deliver();
        if (seen)
            return true;
        seen = m_nSeen >= sent;
        if (!seen && std::chrono::steady_clock::now() > end)
            return false;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool XInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(message);
    const unsigned char type = bytes[0] & XCB_EVENT_TYPE_MASK;
    if (type == XCB_KEY_RELEASE && bytes[1] == m_sentinel)
        ++m_nSeen;
    if (type == XCB_KEY_PRESS && m_held && bytes[1] == m_held)
        ++m_nHeldPresses;
    return false;
}
