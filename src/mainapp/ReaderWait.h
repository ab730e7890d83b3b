#pragma once
// CReaderWait: the wait of a Save for another program that is reading the
// test file (its read keeps the file from taking the save's commit). The
// database calls it between attempts at the commit (CDB::SetBusyWait); it
// lets the window go on drawing and, once the wait has lasted a moment,
// shows that it waits and for what, with a button to stop waiting. The wait
// ends when the other program lets go (the commit then goes through), when
// the user stops it or after a bound; the save then fails with one message.
// Made for one Save and set on the test's database while it runs (Attach).
//
// Data: the dialog shown while waiting (owned), the start of the wait, the
// bound. User-interface thread only; called on another thread it only
// sleeps a slice.

#include "platform/String.h"

#include <chrono>
#include <memory>

class CDB;
class QProgressDialog;
class QWidget;

class CReaderWait
{
public:
    // The longest wait for the other program before the save gives up.
    static constexpr std::chrono::seconds BOUND{30};
    // How long a wait runs before it is shown.
    static constexpr std::chrono::milliseconds SHOWN_AFTER{300};

    // A wait for the file at path that gives up after bound.
    CReaderWait(QWidget* pParent, const CString& path, std::chrono::milliseconds bound = BOUND);
    ~CReaderWait();
    CReaderWait(const CReaderWait&) = delete;
    CReaderWait& operator=(const CReaderWait&) = delete;

    // One wait between two attempts: true to try again.
    bool operator()(int attempt);
    // True once the wait was shown.
    bool bShown() const { return static_cast<bool>(m_pDialog); }

    // The wait set on db for the lifetime of the guard.
    class Attach
    {
    public:
        Attach(CDB& db, CReaderWait& wait);
        ~Attach();
        Attach(const Attach&) = delete;
        Attach& operator=(const Attach&) = delete;

    private:
        CDB& m_db;
    };

private:
    // The user stopped the wait (the dialog's button, or the dialog
    // closed).
    bool bStopped() const;

    QWidget* m_pParent;
    CString m_strPath;
    std::chrono::milliseconds m_bound;
    std::chrono::steady_clock::time_point m_start;
    std::unique_ptr<QProgressDialog> m_pDialog;
};
