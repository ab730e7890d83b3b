#pragma once
// The user's answers to the modal dialogs a road test meets, in the order
// the dialogs show: each answer names what it expects and acts on the
// dialog as the user would (choosing, typing, clicking its buttons). While
// the object lives, a timer looks for the active modal dialog (the timer
// also runs inside a dialog's own event loop) and gives it the next answer;
// a modal dialog that no answer is left for, or that is not of the kind the
// next answer expects, is recorded and cancelled, so that a road never
// hangs offscreen. Header-only; user-interface thread only.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalAnswers
{
public:
    // Returns false when the dialog is not the one expected (it is then
    // recorded and cancelled).
    using Answer = std::function<bool(QDialog& dialog)>;

    ModalAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Look(); });
        m_timer.start(POLL_MS);
    }

    // Queues the answer to the next dialog; name stands for it in the
    // record of answers given.
    void Expect(const std::string& name, Answer answer)
    {
        m_answers.push_back({name, std::move(answer)});
    }
    // The answers given, by name, and the dialogs cancelled unasked, by
    // title, in order.
    const std::vector<std::string>& GetGiven() const { return m_given; }
    const std::vector<std::string>& GetUnexpected() const { return m_unexpected; }
    std::size_t nPending() const { return m_answers.size(); }

private:
    static constexpr int POLL_MS = 10;
    struct Entry
    {
        std::string name;
        Answer answer;
    };

    void Look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog answered is left to close; it is not answered twice.
        if (!dialog || !dialog->isVisible() || dialog == m_pAnswered)
            return;
        m_pAnswered = dialog;
        if (m_answers.empty())
        {
            Cancel(*dialog);
            return;
        }
        Entry entry = std::move(m_answers.front());
        m_answers.pop_front();
        if (entry.answer(*dialog))
            m_given.push_back(entry.name);
        else
            Cancel(*dialog);
    }
    void Cancel(QDialog& dialog)
    {
        m_unexpected.push_back(dialog.windowTitle().toStdString());
        dialog.reject();
    }

    QTimer m_timer;
    std::deque<Entry> m_answers;
    QPointer<QDialog> m_pAnswered;
    std::vector<std::string> m_given;
    std::vector<std::string> m_unexpected;
};
