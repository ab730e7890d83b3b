/*
 * Tests how message boxes and the error dialog are built, answered and carried to the
 * user-interface thread. A scripted subclass overrides the two run hooks. It records the calling
 * thread, title, text, icon, owner and default button, and returns a set answer instead of showing
 * anything. The fixture installs it as the current messages object, together with a small table of
 * resource strings, and TearDown removes both. The worker tests install the Qt message pump and
 * run the application loop while a second thread asks. The last two tests install the real class
 * and handle the live dialog from a timer inside its modal loop.
 */
#include "toolwell/ui/QtUserMessages.h"

#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "testsupport/FakeApplication.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/ui/ErrorDialog.h"
#include "toolwell/ui/QtMessagePump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Runs the boxes without showing them: records what would be shown and answers.
class CScriptedQtUserMessages : public CQtUserMessages
{
public:
    // One recorded showing. The error dialog has no icon or standard buttons, so its record holds
    // NoIcon and NoButton.
    struct Run
    {
        std::thread::id thread;
        QString title, text;
        QMessageBox::Icon icon;
        QWidget* parent;
        QMessageBox::StandardButton defaultButton;
    };
    std::vector<Run> runs;
    // boxAnswer is returned for every box. When dialogAnswer is false, the dialog is rejected
    // before its answer is read.
    QMessageBox::StandardButton boxAnswer = QMessageBox::Ok;
    bool dialogAnswer = true;

protected:
    // Everything recorded is read back from the box as the base class built it, so the tests check
    // how the base class turns a request into a QMessageBox.
    QMessageBox::StandardButton eRunBox(QMessageBox& box) override
    {
        runs.push_back(Run{std::this_thread::get_id(), box.windowTitle(), box.text(), box.icon(),
                           box.parentWidget(), box.standardButton(box.defaultButton())});
        return boxAnswer;
    }
    bool bRunErrorDialog(CErrorDialog& dialog) override
    {
        runs.push_back(Run{std::this_thread::get_id(), dialog.windowTitle(), dialog.sGetText(),
                           QMessageBox::NoIcon, dialog.parentWidget(), QMessageBox::NoButton});
        // Rejecting makes the answer false, as the worker test expects. Otherwise the answer stays
        // at its starting value, true.
        if (!dialogAnswer)
            dialog.reject();
        return dialog.bGetAnswer();
    }
};

class QtUserMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resource_strings::SetLoader(
            [](unsigned int id) -> std::optional<CString>
            {
                // Only these four ids resolve; any other id gives nullopt. Id 100 carries a %1
                // that ErrorMessage fills, so "a.tdb" gives "Cannot open a.tdb.".
                static const std::map<unsigned int, CString> texts = {{100, "Cannot open %1."},
                                                                      {736, "Error Message"},
                                                                      {737, "Cancel (Undo Edit)"},
                                                                      {1440, "OK"}};
                auto it = texts.find(id);
                return it == texts.end() ? std::nullopt : std::optional<CString>(it->second);
            });
        // While installed, free functions such as ErrorMessage and bAskErrorResponse reach the
        // scripted object. TearDown installs nullptr so nothing points at it once the fixture
        // ends.
        user_messages::Install(&m_messages);
    }
    void TearDown() override
    {
        user_messages::Install(nullptr);
        resource_strings::SetLoader({});
    }

    CScriptedQtUserMessages m_messages; // made on the user-interface thread
    CFakeApplication m_app;
};
} // namespace

TEST_F(QtUserMessages, ErrorDialogTextsAndAnswer)
{
    // The reason contains markup, so the label check below can prove that it is shown as plain
    // text and not rendered.
    CErrorDialog dialog(nullptr, "Error: 3260 - <b>locked</b>");
    EXPECT_EQ(dialog.windowTitle(), "Error Message");
    EXPECT_EQ(dialog.pGetOkButton()->text(), "OK");
    EXPECT_TRUE(dialog.pGetOkButton()->isDefault());
    EXPECT_EQ(dialog.pGetCancelButton()->text(), "Cancel (Undo Edit)");
    EXPECT_EQ(dialog.sGetText(), "Error: 3260 - <b>locked</b>");
    EXPECT_EQ(dialog.pGetTextLabel()->text(), dialog.sGetText());
    EXPECT_EQ(dialog.pGetTextLabel()->textFormat(), Qt::PlainText);
    // The answer starts as true (OK), and each click overwrites it, so the last button clicked
    // decides.
    EXPECT_TRUE(dialog.bGetAnswer());
    dialog.pGetCancelButton()->click();
    EXPECT_FALSE(dialog.bGetAnswer());
    dialog.pGetOkButton()->click();
    EXPECT_TRUE(dialog.bGetAnswer());
}

TEST_F(QtUserMessages, BoxesAskedByAWorkerAreShownOnTheUserInterfaceThreadWithoutOwner)
{
    // The pump is installed before the loop runs, so that the worker's requests are delivered to
    // this thread. It is removed only after the worker has been joined.
    qt_message_pump::Install();
    m_messages.dialogAnswer = false;
    int boxAnswer = 0;
    bool dialogAnswer = true;
    std::thread worker(
        [&]
        {
            boxAnswer = ErrorMessage(100, nullptr, 0, "a.tdb");
            dialogAnswer = bAskErrorResponse(nullptr, 7, "bad value");
            // The quit is queued after both blocking asks have returned, so the loop ends only
            // when both showings are done.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    QApplication::exec();
    worker.join();
    qt_message_pump::Uninstall();

    // The scripted box answers Ok, which maps to IDOK. The dialog was rejected, so it answers
    // false.
    EXPECT_EQ(boxAnswer, IDOK);
    EXPECT_FALSE(dialogAnswer);
    ASSERT_EQ(m_messages.runs.size(), 2u);
    for (const auto& run : m_messages.runs)
    {
        // Both showings ran on the thread that runs the loop, not on the worker. Both had no
        // owner, because the worker passed nullptr.
        EXPECT_EQ(run.thread, std::this_thread::get_id());
        EXPECT_EQ(run.parent, nullptr);
    }
    // An ErrorMessage box puts the filled resource text first, then a line with the message
    // number.
    EXPECT_EQ(m_messages.runs[0].title, "Z3107K");
    EXPECT_TRUE(m_messages.runs[0].text.startsWith("Cannot open a.tdb.\nMessage Number: 100\n"));
    EXPECT_EQ(m_messages.runs[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_messages.runs[1].title, "Error Message");
    // The error dialog's text is built as "Error: <number> - <reason>".
    EXPECT_EQ(m_messages.runs[1].text, "Error: 7 - bad value");
}

TEST_F(QtUserMessages, ButtonsDefaultsAndAnswersFollowTheBoxType)
{
    CMessageBoxRequest request;
    request.sText = "Delete?";
    // MB_DEFBUTTON2 makes the second button, No, the default. MB_ICONQUESTION maps to the Question
    // icon.
    request.nType = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    m_messages.boxAnswer = QMessageBox::Yes;
    EXPECT_EQ(m_messages.nMessageBox(request), IDYES);
    // A box closed without a button answers with its negative button: No for Yes/No, and Cancel
    // for OK/Cancel on the next call.
    m_messages.boxAnswer = QMessageBox::NoButton; // closed without a button
    EXPECT_EQ(m_messages.nMessageBox(request), IDNO);
    request.nType = MB_OKCANCEL;
    EXPECT_EQ(m_messages.nMessageBox(request), IDCANCEL);
    ASSERT_EQ(m_messages.runs.size(), 3u);
    EXPECT_EQ(m_messages.runs[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(m_messages.runs[0].icon, QMessageBox::Question);
    // With no DEFBUTTON flag, the first button, Ok, is the default.
    EXPECT_EQ(m_messages.runs[2].defaultButton, QMessageBox::Ok);
}

TEST_F(QtUserMessages, WaitCursorFromAWorker)
{
    // The worker only creates and destroys a wait cursor, then queues the quit. After the loop
    // ends, the worker is joined through the current message queue, and the override cursor must
    // be back to none.
    std::thread worker(
        []
        {
            {
                CWaitCursor wait;
            }
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    qt_message_pump::Install();
    QApplication::exec();
    CMessageQueue::Current()->JoinDelivering(worker);
    qt_message_pump::Uninstall();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // On the user-interface thread, the wait cursor sets an override wait shape at once and
        // removes it at the end of its scope.
        CWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A box and the error dialog shown over a window that ends while they wait
// for their answer (deleted from their own loop, as a run's window is at
// the run's end): each, a window of its own kept above that window, stays
// open, is answered, and gives its answer.
TEST_F(QtUserMessages, ABoxOutlivesTheWindowItIsShownOver)
{
    // show opens one kind of box over the given window and returns its answer as an int. answer
    // clicks a button on the live dialog. expected is what show must return after that click.
    struct Case
    {
        const char* name;
        std::function<int(QWidget*)> show;
        std::function<void(QDialog&)> answer;
        int expected;
    };
    // The error dialog is answered with Cancel, so bAskErrorResponse gives false, which becomes 0.
    const Case cases[] = {
        {"message box",
         [](QWidget* over)
         {
             CMessageBoxRequest request;
             request.sText = "Delete?";
             request.nType = MB_YESNO;
             request.pParent = over;
             return user_messages::Get().nMessageBox(request);
         },
         [](QDialog& box) { dynamic_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click(); },
         IDYES},
        {"error dialog", [](QWidget* over) { return int(bAskErrorResponse(over, 7, "bad value")); },
         [](QDialog& dialog) { dynamic_cast<CErrorDialog&>(dialog).pGetCancelButton()->click(); },
         0},
    };
    // This is the real class, so the dialogs open modally, and every check below runs from the
    // timer inside their loop.
    CQtUserMessages shown; // the boxes as the program shows them
    user_messages::Install(&shown);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* window = new QWidget;
        window->show();
        // The QPointer turns null once the window is deleted. That is how the timer tells the
        // first phase from the second.
        const QPointer<QWidget> over(window);
        QPointer<QDialog> box;
        bool keptAbove = false;
        bool shownAfterEnd = false;
        QTimer steps;
        // Every 5 ms, the first tick that finds a modal dialog does three things. It records the
        // dialog, checks that it has no parent but that its native window is transient for the
        // window it is shown over, and schedules that window's deletion. A later tick, after the
        // deletion, checks that the same dialog is still visible and answers it.
        QObject::connect(
            &steps, &QTimer::timeout, &steps,
            [&]
            {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                if (over)
                {
                    box = dialog;
                    keptAbove = dialog->parentWidget() == nullptr &&
                                dialog->windowHandle()->transientParent() == over->windowHandle();
                    // deleteLater lets the deletion happen from the dialog's own loop, as the
                    // comment above the test describes.
                    over->deleteLater();
                    return;
                }
                steps.stop();
                shownAfterEnd = dialog == box && dialog->isVisible();
                c.answer(*dialog);
            });
        steps.start(5);
        // show blocks in the dialog's loop until the timer's second phase answers it.
        EXPECT_EQ(c.show(window), c.expected);
        EXPECT_TRUE(keptAbove) << "a window of its own, kept above the one it is shown over";
        EXPECT_FALSE(over);
        EXPECT_TRUE(shownAfterEnd);
    }
}

// A reason that names a folder with a name wider than the box (the system
// allows 255 characters) is shown whole: the label that shows it on top
// holds the text as given (break opportunities aside) and no piece of it is
// wider than the label, nor its lines taller. A box or dialog is never wider
// than the screen, and its own text stays the text as given.
TEST_F(QtUserMessages, ANameWiderThanTheBoxIsShownWhole)
{
    // The folder names are 120 and 255 characters with no spaces, so without inserted breaks no
    // line could fit a box.
    const QString path = "/srv/lab/" + QString(120, 'b') + "/" + QString(255, 'n') + "/Lab.tdb";
    // The first text is long and holds the path twice. The second is short and breaks at ordinary
    // spaces.
    const QString texts[] = {
        "The test could not be saved to " + path + "\n3051 - Operation not permitted: the folder " +
            path + " may not be written.",
        "Cannot open /srv/lab/archive 2025/emission tests/Lab.tdb.",
    };
    struct Show
    {
        const char* name;
        std::function<void(const QString&)> show;
    };
    const Show shows[] = {
        {"message box",
         [](const QString& text)
         {
             CMessageBoxRequest request;
             request.sText = text.toStdString();
             request.nType = MB_ICONSTOP;
             user_messages::Get().nMessageBox(request);
         }},
        {"error dialog", [](const QString& text)
         { user_messages::Get().bErrorDialog(nullptr, text.toStdString()); }},
    };
    CQtUserMessages shown;
    user_messages::Install(&shown);
    for (const Show& s : shows)
        for (const QString& text : texts)
        {
            SCOPED_TRACE(std::string(s.name) + ": " + text.left(40).toStdString());
            bool seen = false;
            QTimer steps;
            QObject::connect(
                &steps, &QTimer::timeout, &steps,
                [&]
                {
                    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (!dialog || !dialog->isVisible())
                        return;
                    steps.stop();
                    seen = true;
                    QLabel* top = nullptr;
                    // The top label is the visible label whose text equals the given text once
                    // zero-width spaces (U+200B, the inserted break opportunities) are removed.
                    // The last match is kept.
                    for (QLabel* label : dialog->findChildren<QLabel*>())
                        if (label->isVisible() &&
                            QString(label->text()).remove(QChar(0x200B)) == text)
                            top = label; // the later of two in one place is drawn over it
                    ASSERT_NE(top, nullptr);
                    // If the minimum size hint is no wider than the label, no unbreakable piece
                    // overflows. If heightForWidth at the current width fits the height, no line
                    // is cut off.
                    EXPECT_LE(top->minimumSizeHint().width(), top->width());
                    EXPECT_LE(top->heightForWidth(top->width()), top->height());
                    EXPECT_LE(dialog->width(), dialog->screen()->size().width());
                    // The box's own text, or the dialog's sGetText, must stay exactly as given,
                    // with no break characters inserted.
                    if (auto* box = qobject_cast<QMessageBox*>(dialog))
                        EXPECT_EQ(box->text(), text);
                    else
                        EXPECT_EQ(dynamic_cast<CErrorDialog&>(*dialog).sGetText(), text);
                    // Rejecting closes the dialog, so show returns and the next pair is tried.
                    dialog->reject();
                });
            steps.start(5);
            s.show(text);
            // If seen stays false, no visible modal dialog appeared while show ran.
            EXPECT_TRUE(seen);
        }
}
