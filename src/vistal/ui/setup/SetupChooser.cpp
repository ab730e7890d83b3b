/*
 * Routes every request for a setup to a single chooser: the installed one when it is set,
 * otherwise a built-in chooser that makes a fresh modal CSelectSetup for each call and forwards
 * the request to it. Each dialog lives on the stack of its call and is destroyed when the call
 * returns.
 */
#include "vistal/ui/setup/SetupChooser.h"

#include "vistal/ui/setup/SelectSetup.h"

#include <QApplication>

namespace
{
// Shows a new select-setup dialog over the active window for every call.
class CDialogChooser : public ISetupChooser
{
public:
    CTestSetup* pShowNew(CTreeNode* setupsFolder, CString& folderName) override
    {
        // The active window may be null; the dialog then has no parent.
        CSelectSetup dialog(QApplication::activeWindow());
        return dialog.pShowNew(setupsFolder, folderName);
    }
    CTestSetup* pShowSave(CTreeNode* setupsFolder, CString& folderName) override
    {
        CSelectSetup dialog(QApplication::activeWindow());
        return dialog.pShowSave(setupsFolder, folderName);
    }
    void ShowManage(CTreeNode* setupsFolder, CString& folderName) override
    {
        CSelectSetup dialog(QApplication::activeWindow());
        dialog.ShowManage(setupsFolder, folderName);
    }
};

CDialogChooser g_dialogChooser;
ISetupChooser* g_installed = nullptr;
} // namespace

namespace setup_chooser
{
ISetupChooser& Get()
{
    return g_installed ? *g_installed : g_dialogChooser;
}

void Install(ISetupChooser* chooser)
{
    g_installed = chooser;
}
} // namespace setup_chooser
