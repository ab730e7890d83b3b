#include "testsupport/XInput.h"

#include <QCoreApplication>
#include <QWidget>

#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace
{
template <class F> void Bind(void* library, const char* name, F& function)
{
    function = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// The type of an X event as the toolkit's connection reads it: a core event,
// or an extension's (the input extension's pointer events, which the toolkit
// asks for where the server has them) with its own type at byte 8, the
// device at byte 10 and, for a button, the button at byte 16. The toolkit
// acts on the events of the master pointer; those of the test extension's
// own pointer device, which it also gets (and ignores), come past a window
// manager's hold.
constexpr unsigned char XCB_KEY_PRESS = 2;
constexpr unsigned char XCB_KEY_RELEASE = 3;
constexpr unsigned char XCB_BUTTON_RELEASE = 5;
constexpr unsigned char XCB_GE_GENERIC = 35;
constexpr std::uint16_t XI_BUTTON_RELEASE = 5;
constexpr unsigned char XCB_EVENT_TYPE_MASK = 0x7f;
constexpr unsigned int LEFT_BUTTON = 1;
// The master pointer of the X.Org server, unless the input library says
// otherwise.
constexpr int CORE_POINTER = 2;

// Of the X protocol: a button press as Xlib names it, its event mask, any
// modifiers, the modes of a grab and of letting a held event go.
constexpr int X_BUTTON_PRESS = 4;
constexpr unsigned int X_BUTTON_PRESS_MASK = 1u << 2;
constexpr unsigned int X_ANY_MODIFIER = 1u << 15;
constexpr int X_GRAB_MODE_SYNC = 0;
constexpr int X_GRAB_MODE_ASYNC = 1;
constexpr int X_REPLAY_POINTER = 2;

template <class T> T Field(const unsigned char* event, std::size_t offset)
{
    T value{};
    std::memcpy(&value, event + offset, sizeof value);
    return value;
}

// How long the program may take to show a window or take in input, however
// loaded the machine; only a fault reaches it.
constexpr auto INPUT_LIMIT = std::chrono::minutes(1);
} // namespace

XInput::XInput(const char* display)
{
    m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    m_xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    m_xi = dlopen("libXi.so.6", RTLD_NOW | RTLD_LOCAL);
    Bind(m_x11, "XOpenDisplay", m_open);
    Bind(m_x11, "XCloseDisplay", m_close);
    Bind(m_x11, "XSync", m_sync);
    Bind(m_x11, "XDefaultRootWindow", m_root);
    Bind(m_x11, "XTranslateCoordinates", m_translate);
    Bind(m_x11, "XKeysymToKeycode", m_keyCode);
    Bind(m_xtst, "XTestFakeKeyEvent", m_key);
    Bind(m_xtst, "XTestFakeMotionEvent", m_motion);
    Bind(m_xtst, "XTestFakeButtonEvent", m_button);
    Bind(m_x11, "XQueryExtension", m_queryExtension);
    Bind(m_x11, "XGrabButton", m_grabButton);
    Bind(m_x11, "XCheckTypedWindowEvent", m_checkEvent);
    Bind(m_x11, "XAllowEvents", m_allowEvents);
    if (display && m_open && m_close && m_sync && m_root && m_translate && m_keyCode && m_key &&
        m_motion && m_button && m_queryExtension && m_grabButton && m_checkEvent && m_allowEvents)
        m_display = m_open(display);
    if (m_display)
    {
        m_sentinel = KeyCode(XK_Shift_L);
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (m_queryExtension(m_display, "XInputExtension", &opcode, &firstEvent, &firstError))
            m_nInputOpcode = opcode;
        // The master pointer that the test extension's pointer moves.
        int (*clientPointer)(void*, unsigned long, int*) = nullptr;
        Bind(m_xi, "XIGetClientPointer", clientPointer);
        int pointer = 0;
        m_nPointer = CORE_POINTER;
        if (m_nInputOpcode >= 0 && clientPointer && clientPointer(m_display, 0, &pointer))
            m_nPointer = pointer;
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
    if (m_xi)
        dlclose(m_xi);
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
    const auto end = std::chrono::steady_clock::now() + INPUT_LIMIT;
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

bool XInput::bOnTop(unsigned long window, int x, int y) const
{
    const unsigned long root = m_root(m_display);
    for (unsigned long at = root; at != 0;)
    {
        if (at == window)
            return true;
        // The topmost mapped child of at that holds the point, if any.
        int inX = 0;
        int inY = 0;
        unsigned long child = 0;
        if (!m_translate(m_display, root, at, x, y, &inX, &inY, &child))
            return false;
        at = child;
    }
    return false;
}

bool XInput::bClick(QWidget& widget, QPoint at, int count)
{
    QWidget& window = *widget.window();
    const unsigned long id = window.winId();
    const auto end = std::chrono::steady_clock::now() + INPUT_LIMIT;
    int x = 0;
    int y = 0;
    for (;;)
    {
        const QPoint inWindow = widget.mapTo(&window, at);
        unsigned long child = 0;
        m_translate(m_display, id, m_root(m_display), inWindow.x(), inWindow.y(), &x, &y, &child);
        if (bOnTop(id, x, y))
            break;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
    }
    m_motion(m_display, -1, x, y, 0);
    for (int i = 0; i < count; ++i)
    {
        m_button(m_display, LEFT_BUTTON, 1, 0);
        m_button(m_display, LEFT_BUTTON, 0, 0);
    }
    m_nClicksSent += static_cast<unsigned int>(count);
    m_sync(m_display, 0);
    return true;
}

bool XInput::bSettle(const std::function<void()>& deliver)
{
    const unsigned int sent = ++m_nSent;
    m_key(m_display, m_sentinel, 1, 0);
    m_key(m_display, m_sentinel, 0, 0);
    m_sync(m_display, 0);
    const auto end = std::chrono::steady_clock::now() + INPUT_LIMIT;
    for (bool seen = false;;)
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (deliver)
            deliver();
        if (seen)
            return true;
        seen = m_nSeen >= sent && m_nClicksSeen >= m_nClicksSent;
        if (!seen && std::chrono::steady_clock::now() > end)
            return false;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void XInput::HoldClicks(QWidget& widget)
{
    m_holding = widget.winId();
    m_grabButton(m_display, LEFT_BUTTON, X_ANY_MODIFIER, m_holding, 0, X_BUTTON_PRESS_MASK,
                 X_GRAB_MODE_SYNC, X_GRAB_MODE_ASYNC, 0, 0);
    m_sync(m_display, 0);
}

bool XInput::bClickHeld()
{
    // The held press comes to this connection, the grab's; Xlib's event is
    // 24 longs.
    long event[24] = {};
    if (!m_bClickHeld && m_holding && m_checkEvent(m_display, m_holding, X_BUTTON_PRESS, event))
        m_bClickHeld = true;
    return m_bClickHeld;
}

void XInput::LetHeldClickThrough()
{
    m_allowEvents(m_display, X_REPLAY_POINTER, 0);
    m_sync(m_display, 0);
    m_bClickHeld = false;
}

bool XInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(message);
    const unsigned char type = bytes[0] & XCB_EVENT_TYPE_MASK;
    if (type == XCB_KEY_RELEASE && bytes[1] == m_sentinel)
        ++m_nSeen;
    if (type == XCB_KEY_PRESS && bytes[1] != m_sentinel)
        ++m_nKeyPressesSeen;
    if (type == XCB_KEY_PRESS && m_held && bytes[1] == m_held)
        ++m_nHeldPresses;
    if (type == XCB_BUTTON_RELEASE && bytes[1] == LEFT_BUTTON)
        ++m_nClicksSeen;
    if (type == XCB_GE_GENERIC && m_nInputOpcode >= 0 && bytes[1] == m_nInputOpcode &&
        Field<std::uint16_t>(bytes, 8) == XI_BUTTON_RELEASE &&
        Field<std::uint16_t>(bytes, 10) == m_nPointer &&
        Field<std::uint32_t>(bytes, 16) == LEFT_BUTTON)
        ++m_nClicksSeen;
    return false;
}
