#include "mainapp/TestInProgressWindow.h"

#include <memory>

CTestInProgressWindow::CTestInProgressWindow(const IMainDialogs::PROGRESS_TEXTS& texts)
    : CTestInProgressDlg(texts.nCaption, texts.nTitle, texts.nMessage,
                         static_cast<unsigned int>(texts.nPlacement))
{
}

CTestInProgressWindow* CTestInProgressWindow::pCreate(const IMainDialogs::PROGRESS_TEXTS& texts,
                                                      QWidget* pOwner)
{
    auto dialog = std::make_unique<CTestInProgressWindow>(texts);
    dialog->SetModelessFlag(true);
    // A dialog with a parent stays a window of its own, kept above it.
    if (!dialog->Create(TEMPLATE, pOwner))
        return nullptr;
    dialog->hide();
    return dialog.release();
}
