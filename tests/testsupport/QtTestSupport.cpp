/*
 * Keeps the running test's message recorder in a function-local static, which the main's listener
 * replaces before each test and clears after it. NewBoxes reads only the texts added since its
 * last call, and pictures are written only when a --png folder was stored.
 */
#include "testsupport/QtTestSupport.h"

#include "testsupport/PngCommand.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace ui_test
{
namespace
{
std::unique_ptr<CRecordingUserMessages>& current()
{
    static std::unique_ptr<CRecordingUserMessages> messages;
    return messages;
}
} // namespace

CRecordingUserMessages& Messages()
{
    // Made on first use, so code that runs before any ResetMessages still gets a recorder.
    if (!current())
        current() = std::make_unique<CRecordingUserMessages>();
    return *current();
}

std::vector<std::string> NewBoxes::Texts()
{
    const std::vector<CString> all = Messages().GetTexts();
    std::vector<std::string> texts;
    // Starts at the mark from the last call: with 2 seen and 5 shown, texts 3 to 5 are returned
    // and 5 becomes the mark.
    for (size_t i = m_nSeen; i < all.size(); ++i)
        texts.push_back(all[i].str());
    m_nSeen = all.size();
    return texts;
}

void ResetMessages()
{
    // Resetting first means the old and new recorders never live at the same time.
    current().reset();
    current() = std::make_unique<CRecordingUserMessages>();
}

void DropMessages()
{
    current().reset();
}

QString& PngFolder()
{
    static QString folder;
    return folder;
}

bool SavePng(QWidget& widget, const QString& name)
{
    if (PngFolder().isEmpty())
        return true;
    // The widget is shown before events are processed, so layout and paint happen before the grab.
    if (!widget.isVisible())
        widget.show();
    QApplication::processEvents();
    if (!QDir().mkpath(PngFolder()))
        return false;
    return png_command::bWrite(widget, QDir(PngFolder()).filePath(name + QStringLiteral(".png")));
}
const char* pRealDisplay()
{
    const char* display = std::getenv("EMI_TEST_DISPLAY");
    return display && *display ? display : nullptr;
}

bool bActivateWindowOf(QWidget& widget, int nWaitMs)
{
    QWidget* window = widget.window();
    if (window->isActiveWindow())
        return true;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, nWaitMs);
}
} // namespace ui_test
