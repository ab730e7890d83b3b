#pragma once
// Helpers of the user-interface test binaries, which share one main
// (QtTestMain.cpp): a QApplication on the offscreen platform, and user
// messages recorded afresh for every test.
//
// Widgets carry their control id as objectName, so a test finds a control by
// its id. Pictures: a binary started with --png=<folder> writes the pictures
// its tests take (SavePng) into that folder; without the option SavePng does
// nothing.

#include "testsupport/RecordingUserMessages.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace ui_test
{
// The user messages of the running test.
CRecordingUserMessages& Messages();

// The child of root whose objectName is the control id, or null.
template <class T> T* pFindControl(const QObject* root, int nId)
{
    return root->findChild<T*>(QString::number(nId));
}

// The texts of the boxes the running test's messages showed since the last
// look, for a test that checks what each of its steps told.
class NewBoxes
{
public:
    std::vector<std::string> Texts();

private:
    size_t m_nSeen = 0;
};

// Renders the widget (shown offscreen first when it is hidden) into
// <folder>/<name>.png when the binary was started with --png=<folder>;
// true when written or not asked.
bool SavePng(QWidget& widget, const QString& name);

// The X display that real-display tests run on (EMI_TEST_DISPLAY, set by
// scripts/test), or null when there is none: such a test then skips.
const char* pRealDisplay();

// Makes the widget's window the active one, as the window manager makes the
// window a user clicks into, unless it is: a busy window manager may take
// the activation away after a window was first active, and input for an
// inactive window is lost (keys go to whichever window the window system
// focuses, the focus a click gives is not had). False when the window did
// not become active within the wait.
bool bActivateWindowOf(QWidget& widget, int nWaitMs);

// Used by the main: the folder given with --png (empty without it), and the
// recorder made before each test and dropped after it.
QString& PngFolder();
void ResetMessages();
void DropMessages();
} // namespace ui_test
