#include "mainapp/TestInProgressWindow.h"

#include <memory>

CTestInProgressWindow::CTestInProgressWindow(const IMainDialogs::PROGRESS_TEXTS& texts)
    : CTestInProgressDlg(texts.nCaption, texts.nTitle, texts.nMessage,
                         static_cast<unsigned int>(texts.nPlacement))
{
}

CTestInProgressWindow* CTestInProgressWindow::pCreate(const IMainDialogs::PROGRESS_TEXTS& texts)
{
    auto dialog = std::make_unique<CTestInProgressWindow>(texts);
    dialog->SetModelessFlag(true);
    if (!dialog->Create(TEMPLATE))
        return nullptr;
    dialog->hide();
    return dialog.release();
}
