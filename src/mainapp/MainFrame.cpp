#include "mainapp/MainFrame.h"

#include "lexicon/Lexicon.h"
#include "mainapp/GfxSplitterWnd.h"
#include "mainapp/GraphListView.h"

#include <QCloseEvent>

namespace
{
// "Z3107K"
constexpr unsigned int IDS_APP_NAME = 57344;
} // namespace

CMainFrame::CMainFrame(std::function<void()> onClose, CMainAppApp* pApp)
    : m_onClose(std::move(onClose)), m_pApp(pApp)
{
    setWindowTitle(QString::fromStdString(LexLoadString(IDS_APP_NAME).str()));
    m_pSplitter = new CGfxSplitterWnd(Qt::Horizontal, this);
    m_pGraphListView = new CGraphListView(m_pSplitter);
    m_pSplitter->AddPane(m_pGraphListView);
    setCentralWidget(m_pSplitter);
    resize(1024, 768);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (m_onClose)
        m_onClose();
    QMainWindow::closeEvent(pEvent);
}
