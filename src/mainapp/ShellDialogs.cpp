/*
 * Answers the shell's dialog questions by delegating: the check list goes to the string-selection
 * dialog, the new-test setup to setup_chooser's current chooser, and the save to the frame's test
 * file commands.
 */
#include "mainapp/ShellDialogs.h"

#include "mainapp/MainFrame.h"
#include "mainapp/TestFileCommands.h"

#include "toolwell/UserMessages.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "vistal/ui/setup/SetupChooser.h"

bool CShellDialogs::bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                   const std::vector<CString>& names, std::vector<bool>& checked)
{
    std::vector<CString> items = names;
    // Every name starts checked, and the dialog edits copies, so checked is written only after OK.
    std::vector<bool> checks(names.size(), true);
    CStringSelectDlg dialog(pParent);
    if (dialog.Display(&items, caption, &checks, nullptr, prompt, false, true) != IDOK)
        return false;
    // In the names' order; a flag the dialog could not collect (it has told
    // the user) counts as not checked.
    checks.resize(names.size(), false);
    checked = checks;
    return true;
}

CTestSetup* CShellDialogs::pChooseNewSetup(CTreeNode* pSetupsFolder, CString& folderName)
{
    return setup_chooser::Get().pShowNew(pSetupsFolder, folderName);
}

bool CShellDialogs::bSaveTestFile(CMainFrame& frame, bool bSaveAs)
{
    CTestFileCommands* pFiles = frame.pGetFileCommands();
    // A frame without file commands gives false instead of saving.
    return pFiles && pFiles->SaveTestFile(bSaveAs);
}
