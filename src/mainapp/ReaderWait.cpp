#include "mainapp/ReaderWait.h"

#include "persist/DB.h"
#include "toolwell/MessageFunctions.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <thread>

namespace
{
// "Another program is reading the test file %1. The save waits until it
// has finished reading."
constexpr unsigned int IDS_WAITING_FOR_READER = 11250;
// One slice of the wait, short enough for the window to draw smoothly.
constexpr std::chrono::milliseconds SLICE{30};
} // namespace

CReaderWait::CReaderWait(QWidget* pParent, const CString& path, std::chrono::milliseconds bound)
    : m_pParent(pParent), m_strPath(path), m_bound(bound)
{
}

CReaderWait::~CReaderWait() = default;

bool CReaderWait::bStopped() const
{
    // Its button, or the dialog closed (also by a closing signal, which
    // cancels the question shown).
    return m_pDialog && (m_pDialog->wasCanceled() || !m_pDialog->isVisible());
}

bool CReaderWait::operator()(int attempt)
{
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        m_start = now;
    if (bStopped() || now - m_start >= m_bound)
        return false;
    if (!qApp || QThread::currentThread() != qApp->thread())
    {
        std::this_thread::sleep_for(SLICE);
        return true;
    }
    if (!m_pDialog && now - m_start >= SHOWN_AFTER)
    {
        m_pDialog = std::make_unique<QProgressDialog>(m_pParent);
        m_pDialog->setObjectName("ReaderWait");
        m_pDialog->setWindowTitle(QApplication::applicationDisplayName());
        // The file's path may be long: the text wraps.
        auto* label = new QLabel(QString::fromStdString(
            sGetMessageText(IDS_WAITING_FOR_READER, m_strPath.c_str()).str()));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        m_pDialog->setLabel(label);
        m_pDialog->setMinimumWidth(420);
        m_pDialog->setRange(0, 0);
        m_pDialog->setMinimumDuration(0);
        m_pDialog->setWindowModality(Qt::ApplicationModal);
        m_pDialog->show();
    }
    // The window draws, and the dialog takes its button, while the other
    // program reads.
    // Until the wait is shown, the user's input waits too: nothing may
    // change the test while it is being saved.
    QEventLoop loop;
    QTimer::singleShot(SLICE, &loop, &QEventLoop::quit);
    loop.exec(m_pDialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !bStopped();
}

CReaderWait::Attach::Attach(CDB& db, CReaderWait& wait) : m_db(db)
{
    m_db.SetBusyWait([&wait](int attempt) { return wait(attempt); });
}

CReaderWait::Attach::~Attach()
{
    m_db.SetBusyWait(nullptr);
}
