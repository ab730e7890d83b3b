#pragma once
// Real input on the X display the tests run on: keys pressed and released
// and the left button clicked through the X server's test extension, on a
// connection of its own, so the program gets them as from a keyboard and a
// mouse, grabs and focus included. The libraries are those every X
// installation has; they are loaded when the test runs.
//
// A click is made only once the X server shows the widget's window at the
// point, on top of every other window there (mapped, placed and stacked as
// the window manager left it), so it lands where it is aimed.
//
// bSettle waits until the program has taken in everything sent before: it
// sends a Shift press and release, which no window of the program uses, and
// delivers the program's events (and the caller's messages) until the
// program's connection has read that release and the release of every
// click sent, then delivers once more. The clicks are waited for on their
// own: a window manager that handles clicks on a window (to focus and raise
// it) holds the pointer's events until it lets the click through, while
// keys go on past it, so the Shift release can come before the click.
//
// Test thread only (the one that runs the program's event loop).

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <functional>
#include <initializer_list>

class QWidget;

class XInput : private QAbstractNativeEventFilter
{
public:
    explicit XInput(const char* display);
    ~XInput() override;
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool bReady() const { return m_display != nullptr; }
    // Presses the keys (X key symbols) in order and releases them in reverse.
    void Keys(std::initializer_list<unsigned long> keySymbols);
    // Holds the key (an X key symbol) down until KeyUp; the X server
    // repeats it meanwhile, as it does a key that stays down (the toolkit
    // marks those presses as repeats).
    void KeyDown(unsigned long keySymbol);
    // Delivers the program's events until it has read count repeats of the
    // key held down; false when they did not come within a minute.
    bool bRepeated(int count);
    void KeyUp();
    // The presses of keys other than bSettle's Shift that the program's
    // connection has read: a key the X server gave another window is not
    // among them.
    unsigned int nKeyPressesSeen() const { return m_nKeyPressesSeen; }
    // Clicks the left button count times (2: a double click) at the point
    // of the widget, placed where the X server has its window (the window
    // manager may have moved it since Qt last heard), once the X server
    // shows that window on top at the point, delivering the program's
    // events meanwhile; false, with no click, when it did not within a
    // minute.
    bool bClick(QWidget& widget, QPoint at, int count = 1);
    // Delivers the program's events, and calls deliver with each round,
    // until it has read everything sent before; false when that did not
    // happen within a minute.
    bool bSettle(const std::function<void()>& deliver = {});

    // From now on this connection holds back each click on the widget's own
    // window (a native one: a window manager holds clicks on the windows it
    // manages itself), as a window manager does that focuses and raises a
    // window at a click before it lets the click through, until
    // LetHeldClickThrough; meanwhile keys go on past it. For as long as the
    // window lives.
    void HoldClicks(QWidget& widget);
    // Whether a click is held back now.
    bool bClickHeld();
    // The click held back goes on to the program.
    void LetHeldClickThrough();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    unsigned char KeyCode(unsigned long keySymbol) const;
    // Whether the window is on the way from the root down to the topmost
    // window at the point (root coordinates): nothing covers it there.
    bool bOnTop(unsigned long window, int x, int y) const;

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_xi = nullptr;
    void* m_display = nullptr;
    void* (*m_open)(const char*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_sync)(void*, int) = nullptr;
    unsigned long (*m_root)(void*) = nullptr;
    int (*m_translate)(void*, unsigned long, unsigned long, int, int, int*, int*,
                       unsigned long*) = nullptr;
    unsigned char (*m_keyCode)(void*, unsigned long) = nullptr;
    int (*m_key)(void*, unsigned int, int, unsigned long) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned int, int, unsigned long) = nullptr;
    int (*m_queryExtension)(void*, const char*, int*, int*, int*) = nullptr;
    int (*m_grabButton)(void*, unsigned int, unsigned int, unsigned long, int, unsigned int, int,
                        int, unsigned long, unsigned long) = nullptr;
    int (*m_checkEvent)(void*, unsigned long, int, void*) = nullptr;
    int (*m_allowEvents)(void*, int, unsigned long) = nullptr;
    unsigned char m_sentinel = 0; // the key code of Shift
    int m_nInputOpcode = -1;      // of the X input extension, -1 without it
    int m_nPointer = 0;           // the master pointer's device, in the extension's events
    unsigned int m_nSent = 0;
    unsigned int m_nSeen = 0;
    unsigned int m_nKeyPressesSeen = 0;
    unsigned int m_nClicksSent = 0; // left button releases
    unsigned int m_nClicksSeen = 0;
    unsigned char m_held = 0;    // the key code held down, 0 for none
    int m_nHeldPresses = 0;      // its presses the program has read
    unsigned long m_holding = 0; // the window whose clicks are held back, 0 for none
    bool m_bClickHeld = false;
};
