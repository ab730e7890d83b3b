#pragma once
// CMainFrame: the main window of the program. Its client area is the
// splitter CGfxSplitterWnd holding the graph/list view (CGraphListView),
// which the application hands out as the graph view and the list view. It
// is the message target of the main window; the messages of a running test
// reach it on the user-interface thread.
//
// Closing the window first asks the application to stop a running test
// (the close handler given at construction), so nothing the worker uses is
// destroyed while it runs; the window closes whatever the answer.
//
// User-interface thread only.

#include "platform/MessageTarget.h"

#include <QMainWindow>

#include <functional>

class CGfxSplitterWnd;
class CGraphListView;

class CMainFrame : public QMainWindow, public CMessageTarget
{
public:
    explicit CMainFrame(std::function<void()> onClose = {});
    ~CMainFrame() override;

    CGfxSplitterWnd* pGetSplitter() const { return m_pSplitter; }
    CGraphListView* pGetGraphListView() const { return m_pGraphListView; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    std::function<void()> m_onClose;
    CGfxSplitterWnd* m_pSplitter = nullptr;
    CGraphListView* m_pGraphListView = nullptr;
};
